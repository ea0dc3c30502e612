/*
 * Turns the key-value map into one XML text and replaces the file at mPath with it. flush()
 * renames only after write, fsync and close have all succeeded, so a failure before that leaves
 * the old file as it was.
 */
#include "bench/support/whole_file_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace bench {

namespace {

void appendEscaped(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers 6
        // from offset 4.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string WholeFileStore::document() const {
    std::string out;
    out.reserve(64 * mValues.size() + 128);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<store>\n";
    for (const auto& [key, value] : mValues) {
        out += "  <entry key=\"";
        appendEscaped(out, key);
        out += "\">";
        appendEscaped(out, value);
        out += "</entry>\n";
    }
    out += "</store>\n";
    return out;
}

bool WholeFileStore::flush() {
    std::string fresh = mPath + ".new";
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, document()) && ::fsync(fd) == 0;
    // close comes before ok in the test so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    return ok && std::rename(fresh.c_str(), mPath.c_str()) == 0;
}

}  // namespace bench
