// The whole movie corpus (tests/movielooper/MovieCorpus.h), for a script to
// play one file a process, under the sanitizers if it is built so:
//   media_corpus make <directory>       makes every file, says which could not be made
//   media_corpus play <directory> <file> plays one; exit status 0 when it does
//                                        what it must, 1 when not
//   media_corpus list                   the files' names

#include <cstdio>
#include <cstring>
#include <string>

#include "MovieCorpus.h"

namespace
{

const corpus::Entry* Find(const std::string& file)
{
    static const std::vector<corpus::Entry> entries = corpus::Entries(true);
    for (const corpus::Entry& entry : entries) {
        if (entry.file == file)
            return &entry;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2) {
        for (const corpus::Entry& entry : corpus::Entries(true))
            std::printf("%s\n", entry.file.c_str());
        return 0;
    }
    if (command == "make" && argc == 3) {
        int failed = 0;
        for (const corpus::Entry& entry : corpus::Entries(true)) {
            std::string path, error;
            if (!corpus::Make(argv[2], entry, &path, &error)) {
                std::fprintf(stderr, "cannot make %s\n", error.c_str());
                failed++;
            }
        }
        return failed ? 1 : 0;
    }
    if (command == "play" && argc == 4) {
        const corpus::Entry* entry = Find(argv[3]);
        if (!entry) {
            std::fprintf(stderr, "no such file in the corpus: %s\n", argv[3]);
            return 2;
        }
        corpus::Outcome outcome = corpus::Play(std::string(argv[2]) + "/" + entry->file, 60);
        std::string fault = corpus::Judge(*entry, outcome);
        const char* verdict = !fault.empty()          ? "FAULT"
                              : outcome.added == B_OK ? "plays"
                              : outcome.note.empty()  ? "skipped"
                                                      : "refused";
        std::printf("%-24s %-8s frames %4lld, %8lld us each, shown %2lld/%2lld/%2lld%s%s%s%s\n",
                    entry->file.c_str(), verdict, (long long)outcome.frames,
                    (long long)outcome.frameDurationUs, (long long)outcome.shown[0],
                    (long long)outcome.shown[1], (long long)outcome.shown[2],
                    fault.empty() ? "" : "; ", fault.c_str(),
                    outcome.note.empty() ? "" : "; told: ", outcome.note.c_str());
        return fault.empty() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: media_corpus list | make <directory> | play <directory> <file>\n");
    return 2;
}
