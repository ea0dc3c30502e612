// The ad-configuration request's transfer: it fetches the body of the answer and touches nothing
// of the game. The desktop runs it on a worker thread with libcurl, the browser with its own
// fetch; either way the bounds of the request (connect timeout, total timeout, body cap, http and
// https only) hold, and the main thread picks the answer up once `finished` is set.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "services/morvix.hpp"

// What the transfer brings back. Written by the transfer only, read by the main thread only after
// `finished` says the transfer is done with it.
struct AdTransfer {
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
    bool received = false;  // the service answered (any HTTP code)
    long httpCode = 0;
    std::string body;
    std::string failure;  // why there is no answer; free of addresses and credentials
};

// One transfer at a time: starting one while another runs is not done (loadMorvix cancels first).
void startAdTransfer(const Morvix::Request& request, std::shared_ptr<AdTransfer> transfer);
void finishAdTransfer();  // after `finished`: lets go of the transfer
void stopAdTransfer();    // aborts the transfer if one runs and lets go of it
