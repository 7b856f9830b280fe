/*
 * Hands the command line to run and exits with its result.
 */
#include "host/app/run.h"

int main(int argc, char** argv) {
  return vx::host::run(argc, argv);
}
