// A shared object made of one library's object files and what that library declares it
// links: building it proves the library calls nothing else.
