#include <malloc.h>

#include "app/cli.h"

int main(int argc, char** argv) {
  // Two malloc arenas in all instead of one for each thread that allocates (the web, store,
  // decoding and scene-preparation workers, the GL driver's): those allocate little and
  // seldom, and each arena of its own keeps its pages for the whole run.
  mallopt(M_ARENA_MAX, 2);
  return bl::run_cli(argc, argv);
}
