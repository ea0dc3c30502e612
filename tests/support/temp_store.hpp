// A fresh save store in a temporary folder of its own, removed again with the object.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/store.hpp"

// Gives a test a save store on disk of its own. Process id and counter make the folder name unique
// among running tests, and a leftover folder of that name is removed before save.db is opened.
// Copying is barred, since both copies would delete the same folder.
class TempStore {
public:
    TempStore() {
        static int counter = 0;
        mDir = std::filesystem::path(testing::TempDir()) /
               ("tm-state-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir);
        std::string error;
        mStore = eng::Store::open((mDir / "save.db").string(), &error);
        EXPECT_TRUE(mStore) << error;
    }
    ~TempStore() {
        // The store goes first, so that save.db is let go before its folder is deleted.
        mStore.reset();
        std::filesystem::remove_all(mDir);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    eng::Store& operator*() { return *mStore; }
    eng::Store* operator->() { return mStore.get(); }

private:
    std::filesystem::path mDir;
    std::unique_ptr<eng::Store> mStore;
};
