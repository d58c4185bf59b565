/*
 * Passes the command line on and returns RunApplication's exit code.
 */
#include "app/application.h"

int main(int argc, char** argv) {
  return pellory::RunApplication(argc, argv);
}
