#pragma once
// A linked GLSL program; the error text of a failed compile or link is kept for the log.
// Linked programs can be kept on disk between runs: a kept one is loaded as the driver's own
// binary, so a warm start never runs the GLSL compiler (whose first use alone costs Mesa's
// software driver about 7 MiB for the rest of the run).
#include <filesystem>
#include <string>

namespace bl {

class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();
  // Where programs built from now on are kept and looked for; empty keeps none (the default).
  static void keep_binaries_in(std::filesystem::path dir);
  // Loads the kept binary of these sources, else compiles and links them (and keeps the
  // result); false with error() set when compiling or linking fails.
  bool build(const char* vertex_source, const char* fragment_source);
  unsigned id() const { return id_; }
  int uniform(const char* name) const;
  const std::string& error() const { return error_; }

 private:
  unsigned id_ = 0;
  std::string error_;
};

}  // namespace bl
