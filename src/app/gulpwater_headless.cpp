// Program entry of the headless runner: the real game driven by a script, for tests and reviews.
#include <cstdio>
int main() {
  std::fputs("gulpwater-headless: not available yet\n", stderr);
  return 2;
}
