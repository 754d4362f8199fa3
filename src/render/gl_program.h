#pragma once
// A linked GLSL program; the error text of a failed compile or link is kept for the log.
#include <string>

namespace bl {

class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();
  // Compiles and links; false with error() set when either step fails.
  bool build(const char* vertex_source, const char* fragment_source);
  unsigned id() const { return id_; }
  int uniform(const char* name) const;
  const std::string& error() const { return error_; }

 private:
  unsigned id_ = 0;
  std::string error_;
};

}  // namespace bl
