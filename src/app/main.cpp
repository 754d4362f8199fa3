#include "app/cli.h"

int main(int argc, char** argv) { return bl::run_cli(argc, argv); }
