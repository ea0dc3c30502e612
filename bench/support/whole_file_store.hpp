// The reference for the save's flush: a store that keeps every key in one XML file and, on every
// flush, writes the whole file anew beside the old one, fsyncs it and renames it over the old one.
// Its writer is as quick as such a store can be (one pass into one buffer, one write).
#pragma once
#include <map>
#include <string>

namespace bench {

class WholeFileStore {
public:
    explicit WholeFileStore(std::string path) : mPath(std::move(path)) {}

    void setString(const std::string& key, const std::string& value) { mValues[key] = value; }
    size_t size() const { return mValues.size(); }
    bool flush();  // false when the file could not be written

private:
    std::string document() const;

    std::string mPath;
    std::map<std::string, std::string> mValues;
};

}  // namespace bench
