// The precompiled headers' own target: it compiles the headers and nothing else.
