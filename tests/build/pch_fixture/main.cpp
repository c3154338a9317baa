/*
 * Prints FIXTURE_VALUE, which %d requires to be an int.
 */
#include <cstdio>

#include <fixture_value.h>

int main() {
    std::printf("%d\n", FIXTURE_VALUE);
}
