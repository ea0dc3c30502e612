// Morvix: the client of the maker's video and ad configuration service. Once per start the game
// asks which video network to use and how often to offer a video; the answer is kept for the rest
// of the run and looked up by ad type ("1" to "6") and entry number. Only type "5", the rewarded
// video, is consulted; the other types are kept and not used.
//
// The request runs on a worker thread that touches nothing of the game: it only fetches the body.
// Reading the answer, applying it and calling `done` happen on the main thread, during a frame of
// the director; a director that goes away first takes the pending completion with it. The transfer
// is bounded (connect timeout, total timeout, body cap), so a slow or hostile service can neither
// hang the game nor fill its memory. With no service address set, nothing is asked and every
// lookup answers as for an absent type, exactly as before an answer arrives.
//
//   settings     Request, requestFromSettings, getUniqueId, getVersionNo
//   the request  loadMorvix, cancel
//   the answer   setJsonData, adSetting, isIosRelease, isLoad
//   lookups      getAdTypeCount, getAdNetwork, getFrequency
#pragma once
#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/value.hpp"

class ServiceSettings;

class Morvix {
public:
    static constexpr int kAbsent = -99;      // the type or the entry is not configured
    static constexpr int kUnreadable = 600;  // outcome: the answer is not a document with a "status"
    static constexpr int kFailed = 601;      // outcome: no answer (refused, timed out, too large, ...)
    static constexpr int kPlatformId = 2;    // the service's number for our platform
    static constexpr int kMaxDepth = 16;     // an answer nested deeper is unreadable; the service's is 3 deep

    // Where and how to ask. Read on the main thread; the worker gets its own copy.
    struct Request {
        std::string baseUrl;      // scheme and host of the service; empty: nothing is asked
        std::string credentials;  // the service's Basic credentials; never written to the log
        std::string uniqueId;     // the device's id at the service
        std::string versionNo;    // the app's version text
        long connectTimeoutMs = 5000;
        long totalTimeoutMs = 15000;
        size_t maxBodyBytes = 256 * 1024;  // a longer answer is cut off and counts as no answer

        std::string url() const;           // the getInfo address with id, platform and version
        std::string headerLine() const;    // the one header line the service expects
    };

    static Morvix* getInstance();  // has no data of its own; everything is static

    // Settings "ad_config_url", "ad_config_key", "ad_config_connect_timeout" and "ad_config_timeout"
    // (seconds), and the device facts below.
    static Request requestFromSettings(const ServiceSettings& settings);
    static std::string getUniqueId();   // setting "unique_id", else the host's; empty if unknown
    static std::string getVersionNo();  // setting "version_no", else the host's; empty if unknown

    // Starts the request (abandoning one still running); `done` gets the outcome on the main thread:
    // the service's "status", kUnreadable or kFailed. No address: nothing happens, `done` is not called.
    static void loadMorvix(void (*done)(int));
    static void loadMorvix(const Request& request, void (*done)(int));
    // Abandons a request in flight: the transfer is aborted, its answer dropped, the worker joined.
    static void cancel();
    // Forgets the answer: the state of a fresh process (tests).
    static void reset();

    static void setJsonData(const nlohmann::json& document);  // applies an answer's ad types
    // Reads the text of an answer and applies it as its status says; the outcome code
    // (kUnreadable when it is no JSON object with a status, or nests deeper than kMaxDepth). The log
    // shows the start of the answer, with `secret` masked in every form it could take there.
    static int applyAnswer(const std::string& body, const std::string& secret = "");

    static int getAdTypeCount(const std::string& type);           // entries of the type; 0 if absent
    static int getAdNetwork(const std::string& type, int entry);  // "ad_network_id"; kAbsent if absent
    static int getFrequency(const std::string& type, int entry);  // "frequency" in percent; kAbsent if absent

    // The answer: per ad type a map from entry number ("0", "1", …) to {"ad_network_id",
    // "frequency"}, and "release_status" when the service sent one.
    static eng::ValueMap adSetting;
    static bool isIosRelease;  // only logged
    static bool isLoad;        // the request has finished, whatever its outcome
    static Morvix* mMorvix;
};
