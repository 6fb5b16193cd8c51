#include <cstdio>

int main() {
  std::puts("Tanzaku");
  return 0;
}
