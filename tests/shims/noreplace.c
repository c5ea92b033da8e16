// Preloaded into morvc by the end-to-end tests: a file system that refuses RENAME_NOREPLACE
// (as exFAT through FUSE does, with EINVAL) and hard links (EPERM). With MORV_SHIM_INTRUDER
// set, another program writes that text to the target of every plain rename just before it
// runs, when the name is free then; each file it made is listed in MORV_SHIM_LOG.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned flags) {
    if (flags & RENAME_NOREPLACE) {
        errno = EINVAL;
        return -1;
    }
    int (*real)(int, const char*, int, const char*, unsigned) =
        (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

int link(const char* oldpath, const char* newpath) {
    (void)oldpath;
    (void)newpath;
    errno = EPERM;
    return -1;
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags) {
    (void)olddirfd;
    (void)oldpath;
    (void)newdirfd;
    (void)newpath;
    (void)flags;
    errno = EPERM;
    return -1;
}

static void Intrude(const char* target) {
    const char* text = getenv("MORV_SHIM_INTRUDER");
    if (!text) return;
    const int saved = errno;
    const int fd = open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ssize_t w = write(fd, text, strlen(text));
        (void)w;
        close(fd);
        const char* logPath = getenv("MORV_SHIM_LOG");
        FILE* log = logPath ? fopen(logPath, "a") : NULL;
        if (log) {
            fprintf(log, "%s\n", target);
            fclose(log);
        }
    }
    errno = saved;
}

int rename(const char* oldpath, const char* newpath) {
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    Intrude(newpath);
    return real(oldpath, newpath);
}
