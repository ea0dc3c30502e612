// The persistent key/value store: booleans, integers, floats and texts, each read with a default.
// Values live in memory and are written through to a SQLite file on flush; a flush is one atomic
// transaction of everything written since the previous flush.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Store {
public:
    virtual ~Store() = default;

    // Opens (or creates) the database at path. On failure returns null and sets *error.
    static std::unique_ptr<Store> open(const std::string& path, std::string* error = nullptr);

    virtual bool getBool(const std::string& key, bool def = false) const = 0;
    virtual int getInt(const std::string& key, int def = 0) const = 0;
    virtual float getFloat(const std::string& key, float def = 0) const = 0;
    virtual std::string getString(const std::string& key, const std::string& def = "") const = 0;
    virtual bool has(const std::string& key) const = 0;

    virtual void setBool(const std::string& key, bool v) = 0;
    virtual void setInt(const std::string& key, int v) = 0;
    virtual void setFloat(const std::string& key, float v) = 0;
    virtual void setString(const std::string& key, const std::string& v) = 0;
    virtual void erase(const std::string& key) = 0;

    // Ends a group of writes: every change since the last flush is written in one transaction,
    // groups in the order they were flushed. The write itself may finish after flush() returns
    // (the file store writes on a thread of its own). False while writing is failing; the groups
    // are kept, in order, and every later flush tries them again. lastError() says why.
    virtual bool flush() = 0;
    // Flushes and waits until every group flushed so far is on disk. False when one could not be
    // written. For the moments after which the process may not run on (going to the background).
    virtual bool sync() { return flush(); }
    virtual std::string lastError() const = 0;

    // Every key with its value as text, sorted by key (booleans as true/false).
    virtual std::vector<std::pair<std::string, std::string>> dump() const = 0;

    // A key's family is its name without its numbers: "time_line12" and "reply_line3_4" belong to
    // "time_line" and "reply_line". The family's revision changes whenever one of its keys is
    // given a new value or erased, and no other store of the run ever shows the same number, so
    // what was worked out from a family's keys holds while its revision stays the same. A store
    // that keeps no count answers a new number on every call.
    virtual uint64_t familyRevision(const std::string& family) const;
    static std::string_view familyOf(std::string_view key);

protected:
    static uint64_t nextRevision();  // a number never handed out before in this run
};

}  // namespace eng
