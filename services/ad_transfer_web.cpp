// The browser's transfer: the page's fetch, on the main thread, with the same bounds as the
// desktop's: a connect timeout until the answer's headers arrive, a total timeout, the body cap,
// and http and https only.
#include <emscripten.h>

#include <cstdlib>

#include "host/web_address.hpp"
#include "services/ad_transfer.hpp"

namespace {

// Shared with the caller that polls it. Finishing and stopping both empty it, so null means that
// no result is awaited.
std::shared_ptr<AdTransfer> gTransfer;  // the one in flight
int gNumber = 0;                        // which fetch it is: an aborted one answers to no one

// The page keeps each fetch's AbortController in Module.tmAdTransfers under its number, where both
// an abort from C++ and the error handler look it up; a missing entry means the fetch has already
// ended. read() runs without a break up to its first await, so `url` and `authorization` are
// turned into JS strings before this call returns and need not outlive it.
EM_JS(void, tm_page_fetch, (int number, const char* url, const char* authorization, int connectMs, int totalMs,
                            int cap), {
    const abort = new AbortController();
    const transfers = Module.tmAdTransfers || (Module.tmAdTransfers = {});
    transfers[number] = abort;
    let timedOut = false;
    const stop = (ms) => setTimeout(() => { timedOut = true; abort.abort(); }, ms);
    const total = stop(totalMs);
    let connect = stop(connectMs);
    const finish = (received, code, bytes, failure) => {
        clearTimeout(total);
        clearTimeout(connect);
        delete transfers[number];
        const body = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, body);
        const why = stringToNewUTF8(failure);
        Module._tm_ad_transfer_done(number, received ? 1 : 0, code, body, bytes.length, why);
        _free(body);
        _free(why);
    };
    const read = async () => {
        const answer = await fetch(UTF8ToString(url), {
            headers: {'Authorization': UTF8ToString(authorization)}, signal: abort.signal,
            credentials: 'omit', redirect: 'follow', cache: 'no-store'});
        clearTimeout(connect);
        const parts = [];
        let length = 0;
        const reader = answer.body.getReader();
        for (;;) {
            const {done, value} = await reader.read();
            if (done) break;
            length += value.length;
            // Checked before the chunk is kept: with a cap of 100, chunks of 60 and 50 make 110
            // and end the fetch, while exactly 100 bytes pass.
            if (length > cap) { abort.abort(); return finish(false, 0, new Uint8Array(0), 'the answer is longer than ' + cap + ' bytes'); }
            parts.push(value);
        }
        const bytes = new Uint8Array(length);
        let at = 0;
        for (const p of parts) { bytes.set(p, at); at += p.length; }
        finish(true, answer.status, bytes, "");
    };
    read().catch((e) => {
        if (!(number in transfers)) return;  // finished already
        finish(false, 0, new Uint8Array(0), timedOut ? 'timed out' : 'no answer');
    });
});

EM_JS(void, tm_page_abort_fetch, (int number), {
    const transfers = Module.tmAdTransfers || {};
    if (transfers[number]) { const a = transfers[number]; delete transfers[number]; a.abort(); }
});

}  // namespace

// Called from the page's script. The page frees `body` and `failure` as soon as this returns, so
// both are copied into the transfer.
extern "C" EMSCRIPTEN_KEEPALIVE void tm_ad_transfer_done(int number, int received, int code, const char* body,
                                                         int length, const char* failure) {
    // Drops a late answer: after a restart raised gNumber from 1 to 2, fetch 1 must not fill the
    // transfer of fetch 2.
    if (number != gNumber || !gTransfer) return;
    gTransfer->received = received != 0;
    gTransfer->httpCode = code;
    if (received) gTransfer->body.assign(body, size_t(length));
    else gTransfer->failure = failure;
    // Set last, so that whoever sees `finished` finds the other fields filled.
    gTransfer->finished.store(true);
}

void startAdTransfer(const Morvix::Request& request, std::shared_ptr<AdTransfer> transfer) {
    // Must come before the number goes up, because the abort names the running fetch by gNumber.
    stopAdTransfer();
    gTransfer = std::move(transfer);
    ++gNumber;
    std::string url = request.url();
    if (!host::isWebAddress(url)) {
        // A refused address ends like a failed fetch: the caller learns of it by polling
        // `finished`.
        gTransfer->failure = "only http and https addresses are asked";
        gTransfer->finished.store(true);
        return;
    }
    // The fetch sends one header; the service reads the content type from the same line.
    std::string line = request.headerLine();
    // Skips the colon and the space after it: "Authorization: Basic x" leaves "Basic x" and
    // whatever follows on the line.
    std::string value = line.substr(line.find(':') + 2);
    tm_page_fetch(gNumber, url.c_str(), value.c_str(), int(request.connectTimeoutMs), int(request.totalTimeoutMs),
                  int(request.maxBodyBytes));
}

// Only lets go of the transfer; there is no thread to join here and nothing is aborted.
void finishAdTransfer() { gTransfer.reset(); }

void stopAdTransfer() {
    // A finished transfer has no fetch left to abort and is just released.
    if (gTransfer && !gTransfer->finished.load()) {
        gTransfer->abort = true;
        tm_page_abort_fetch(gNumber);
    }
    gTransfer.reset();
}
