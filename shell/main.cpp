// tavrel-desktop: the Tavrel portal in a window of its own.
#include "app/run.hpp"

int main() {
  return tavrel::shell::run();
}
