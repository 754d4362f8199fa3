#pragma once
// `busline script FILE...`: plays each file in a fresh app and prints "N passed, N failed".
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bl::script {

// Exit status: 0 only when no expectation failed and no script had an error.
int run_scripts(const std::vector<std::string>& files, const std::optional<std::filesystem::path>& data_dir);

}  // namespace bl::script
