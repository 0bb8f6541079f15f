// Program entry of the game in a real window (SDL platform).
#include <cstdio>
int main() {
  std::puts("Gulpwater: the engine is built; the playable program arrives with the platform layer.");
  return 0;
}
