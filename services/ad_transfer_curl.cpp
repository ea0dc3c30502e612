// The desktop's transfer: libcurl on a worker thread, nothing of the game, no logging.
#include <curl/curl.h>

#include <mutex>
#include <thread>

#include "services/ad_transfer.hpp"

namespace {

// The one worker. Leaving the process while it runs aborts and joins it, before libcurl's and
// the TLS library's own clean-up at exit (it is created after curl's global set-up, so it is
// destroyed before).
class Worker {
public:
    ~Worker() { stop(); }
    void start(const Morvix::Request& request, std::shared_ptr<AdTransfer> transfer);
    void stop();   // aborts the transfer if one runs, then joins
    void join() {
        if (mThread.joinable()) mThread.join();
    }

private:
    std::thread mThread;
    std::shared_ptr<AdTransfer> mTransfer;
};

Worker& worker() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    static Worker w;
    return w;
}

struct Sink {
    std::string* body;
    size_t cap;
    bool overflow = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body->size() + n > sink->cap) {
        sink->overflow = true;
        return 0;  // ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

int keepGoing(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<AdTransfer*>(user)->abort.load() ? 1 : 0;
}

void configure(CURL* curl, const Morvix::Request& r, curl_slist* headers, Sink& sink, AdTransfer& t) {
    curl_easy_setopt(curl, CURLOPT_URL, r.url().c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts without signals: we are not the main thread
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keepGoing);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
}

void fetch(const Morvix::Request& r, AdTransfer& t) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.failure = "cannot start a transfer";
        return;
    }
    curl_slist* headers = curl_slist_append(nullptr, r.headerLine().c_str());
    Sink sink{&t.body, r.maxBodyBytes};
    configure(curl, r, headers, sink, t);
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        t.received = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.httpCode);
    } else {
        t.body.clear();
        t.failure = sink.overflow || code == CURLE_FILESIZE_EXCEEDED
                        ? "the answer is longer than " + std::to_string(r.maxBodyBytes) + " bytes"
                        : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

void Worker::start(const Morvix::Request& request, std::shared_ptr<AdTransfer> transfer) {
    mTransfer = transfer;
    mThread = std::thread([request, transfer] {
        fetch(request, *transfer);
        transfer->finished.store(true);
    });
}

void Worker::stop() {
    if (mTransfer) mTransfer->abort = true;
    join();
    mTransfer.reset();
}

}  // namespace

void startAdTransfer(const Morvix::Request& request, std::shared_ptr<AdTransfer> transfer) {
    worker().start(request, std::move(transfer));
}

void finishAdTransfer() { worker().join(); }

void stopAdTransfer() { worker().stop(); }
