// The save store against its references, all measured in the same run: the flush of three changed
// keys until it is on disk (the store's writer thread commits it), which must not grow with the
// store, and beside it what the flush costs the game's frame, the hand-off alone; a store that rewrites one XML file of every key on each
// flush; one fsync'd append of 4 KiB, the floor of any durable write on this disk; and a key read
// beside a lookup in an std::unordered_map of the same keys.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/save_shape.hpp"
#include "bench/support/scratch_dir.hpp"
#include "bench/support/whole_file_store.hpp"
#include "engine/store.hpp"
#include "state/keys.hpp"
#include "state/tmeet_code.hpp"

using bench::SaveEntry;
using bench::SaveShape;
using bench::ScratchDir;

namespace {

// One store per size for the whole run: filling 100,000 keys takes longer than measuring them.
struct FilledStore {
    explicit FilledStore(int keys) : dir("store-" + std::to_string(keys)), entries(SaveShape::entries(keys)) {
        store = eng::Store::open(dir.file("save.db"), &error);
        if (!store) return;
        SaveShape::write(*store, entries);
        // As the game has it: opened from a save written by earlier runs.
        store.reset();
        store = eng::Store::open(dir.file("save.db"), &error);
    }
    ScratchDir dir;
    std::vector<SaveEntry> entries;
    std::unique_ptr<eng::Store> store;
    std::string error;
};

FilledStore& filledStore(int keys) {
    static std::map<int, std::unique_ptr<FilledStore>> stores;
    auto& s = stores[keys];
    if (!s) s = std::make_unique<FilledStore>(keys);
    return *s;
}

// Counts on across repetitions, so every flush changes what the one before wrote.
int nextTick() {
    static int tick = 0;
    return ++tick;
}

std::string newCode(int tick) { return state::buildTmeetCode("01/02", 3, 0, 1, tick % 1000, 1, 1767312000 + tick); }

// The writes of one second of play: the feed's countdown, an answer wait and a timeline entry.
template <class Target>
void changeThreeKeys(Target& store, int keys, int tick) {
    store.setString("tl_tmeet_time", std::to_string(1 + tick % 30));
    store.setString("reply_time3", std::to_string(tick));
    store.setString(SaveShape::timeLineKey(SaveShape::timeLineLength(keys) / 2), newCode(tick));
}

void changeThreeKeys(eng::Store& store, int keys, int tick) {
    state::set(store, state::keys::tlTmeetTime, 1 + tick % 30);
    state::set(store, state::keys::replyTime(3), tick);
    store.setString(SaveShape::timeLineKey(SaveShape::timeLineLength(keys) / 2), newCode(tick));
}

void storeFlush(benchmark::State& state) {
    int keys = int(state.range(0));
    FilledStore& s = filledStore(keys);
    if (!s.store) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        changeThreeKeys(*s.store, keys, nextTick());
        if (!s.store->sync()) return state.SkipWithError(s.store->lastError().c_str());
    }
}
BENCHMARK(storeFlush)->Name("store_flush")->Arg(1000)->Arg(100000)->UseRealTime();

// The frame's side of the same flush: the group handed to the writer, which is left to finish
// each write before the next (as a second of play leaves it), outside the timing.
void storeFlushHandOff(benchmark::State& state) {
    int keys = int(state.range(0));
    FilledStore& s = filledStore(keys);
    if (!s.store) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        changeThreeKeys(*s.store, keys, nextTick());
        if (!s.store->flush()) return state.SkipWithError(s.store->lastError().c_str());
        state.PauseTiming();
        if (!s.store->sync()) return state.SkipWithError(s.store->lastError().c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(storeFlushHandOff)->Name("store_flush_hand_off")->Arg(100000)->UseRealTime();

void wholeFileFlush(benchmark::State& state) {
    int keys = int(state.range(0));
    static ScratchDir dir("whole-file");
    static std::map<int, std::unique_ptr<bench::WholeFileStore>> stores;
    auto& store = stores[keys];
    if (!store) {
        store = std::make_unique<bench::WholeFileStore>(dir.file("store" + std::to_string(keys) + ".xml"));
        for (const auto& e : SaveShape::entries(keys)) store->setString(e.key, e.text);
    }
    for (auto _ : state) {
        changeThreeKeys(*store, keys, nextTick());
        if (!store->flush()) return state.SkipWithError("the whole-file store cannot be written");
    }
}
BENCHMARK(wholeFileFlush)->Name("whole_file_flush")->Arg(100000)->UseRealTime();

void fsyncAppend(benchmark::State& state) {
    ScratchDir dir("append");
    int fd = ::open(dir.file("append.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return state.SkipWithError("cannot open the append file");
    const std::string block(4096, 'x');
    for (auto _ : state) {
        if (::write(fd, block.data(), block.size()) != ssize_t(block.size()) || ::fsync(fd) != 0) {
            state.SkipWithError("the append failed");
            break;
        }
    }
    ::close(fd);
}
BENCHMARK(fsyncAppend)->Name("fsync_append_4k")->UseRealTime();

// Every key of the save once, in an order that jumps all over it.
std::vector<SaveEntry> readOrder(std::vector<SaveEntry> entries) {
    std::shuffle(entries.begin(), entries.end(), std::mt19937(7));
    return entries;
}

void storeRead(benchmark::State& state) {
    FilledStore& s = filledStore(int(state.range(0)));
    if (!s.store) return state.SkipWithError(s.error.c_str());
    const std::vector<SaveEntry> order = readOrder(s.entries);
    const eng::Store& store = *s.store;
    size_t i = 0;
    for (auto _ : state) {
        const SaveEntry& e = order[i];
        switch (e.type) {
        case SaveEntry::Type::Bool: benchmark::DoNotOptimize(store.getBool(e.key)); break;
        case SaveEntry::Type::Int: benchmark::DoNotOptimize(store.getInt(e.key)); break;
        case SaveEntry::Type::Float: benchmark::DoNotOptimize(store.getFloat(e.key)); break;
        case SaveEntry::Type::Text: benchmark::DoNotOptimize(store.getString(e.key)); break;
        }
        if (++i == order.size()) i = 0;
    }
}
BENCHMARK(storeRead)->Name("store_read")->Arg(100000)->UseRealTime();

// The reference map holds the same keys and their values as text. A read hands the caller a
// value of its own, as the store's reads do; the bare lookup, which leaves the value untouched,
// is measured beside it.
template <bool kCopy>
void hashMapRead(benchmark::State& state) {
    const std::vector<SaveEntry> entries = SaveShape::entries(int(state.range(0)));
    std::unordered_map<std::string, std::string> map;
    for (const auto& e : entries) map.emplace(e.key, e.text);
    const std::vector<SaveEntry> order = readOrder(entries);
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(order[i].key);
        if constexpr (kCopy) {
            std::string value = it->second;
            benchmark::DoNotOptimize(value);
        } else {
            benchmark::DoNotOptimize(it->second);
        }
        if (++i == order.size()) i = 0;
    }
}
BENCHMARK(hashMapRead<true>)->Name("hash_map_read")->Arg(100000)->UseRealTime();
BENCHMARK(hashMapRead<false>)->Name("hash_map_find")->Arg(100000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
