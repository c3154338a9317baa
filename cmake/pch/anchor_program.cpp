// The precompiled headers' own program target: it compiles the headers and nothing else.
int main() {
    return 0;
}
