/* Floor of the real-rename benchmark: lists one folder and renames every visible entry
 * NAME.EXT to NAME_1.EXT with renameat2 and RENAME_NOREPLACE, relative to the folder, as
 * bare system calls (no journal, no checks).
 *
 *   bench_rename_loop folder     prints the number of entries renamed
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    DIR* dir = opendir(argv[1]);
    if (!dir) {
        perror(argv[1]);
        return 1;
    }
    size_t count = 0, cap = 1024;
    char** names = malloc(cap * sizeof *names);
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        if (e->d_name[0] == '.') continue;
        if (count == cap) names = realloc(names, (cap *= 2) * sizeof *names);
        names[count++] = strdup(e->d_name);
    }
    const int fd = dirfd(dir);
    size_t renamed = 0;
    char target[4096];
    for (size_t i = 0; i < count; ++i) {
        const char* name = names[i];
        const char* dot = strrchr(name, '.');
        const int stem = dot && dot != name ? (int)(dot - name) : (int)strlen(name);
        snprintf(target, sizeof target, "%.*s_1%s", stem, name, name + stem);
        if (renameat2(fd, name, fd, target, RENAME_NOREPLACE) == 0)
            ++renamed;
        else
            perror(name);
        free(names[i]);
    }
    free(names);
    closedir(dir);
    printf("renamed: %zu\n", renamed);
    return renamed == count ? 0 : 1;
}
