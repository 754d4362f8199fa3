#pragma once
// The command line of `busline`.
namespace bl {

int run_cli(int argc, char** argv);

}  // namespace bl
