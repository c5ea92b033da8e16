// Baseline for the image benchmark: lists each folder named on the command line
// and reads the first 64 KiB of every regular file in it, as plain system calls.
//
//   bench_readhead folder...     prints the number of files and bytes read
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder...\n", argv[0]);
        return 2;
    }
    std::vector<char> buf(64 * 1024);
    long long files = 0, bytes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string dir = argv[i];
        DIR* d = opendir(dir.c_str());
        if (!d) {
            std::perror(dir.c_str());
            return 1;
        }
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            const std::string path = dir + "/" + e->d_name;
            struct stat st;
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            const int fd = open(path.c_str(), O_RDONLY);
            if (fd < 0) continue;
            ssize_t n = read(fd, buf.data(), buf.size());
            if (n > 0) bytes += n;
            close(fd);
            ++files;
        }
        closedir(d);
    }
    std::printf("files: %lld, bytes: %lld\n", files, bytes);
    return 0;
}
