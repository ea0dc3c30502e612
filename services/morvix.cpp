// Sections: the request and its address · the main-thread completion ·
// applying the answer · lookups.
#include "services/morvix.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "host/host.hpp"
#include "services/ad_transfer.hpp"
#include "services/platform.hpp"
#include "services/service_settings.hpp"

using nlohmann::json;

eng::ValueMap Morvix::adSetting;
bool Morvix::isIosRelease = false;
bool Morvix::isLoad = false;
Morvix* Morvix::mMorvix = nullptr;

namespace {

const char* const kStepKey = "morvix_answer";
const size_t kShownAnswerBytes = 512;  // of an answer, the log shows no more than this

}  // namespace

// ---- the request and its address

Morvix* Morvix::getInstance() {
    if (!mMorvix) mMorvix = new Morvix();
    return mMorvix;
}

namespace {

std::string percentEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A header value must stay on its line: control characters in a setting are dropped.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (c >= 0x20 && c != 0x7f) out += char(c);
    return out;
}

long milliseconds(const ServiceSettings& s, const std::string& key, long fallback) {
    double seconds = s.getNumber(key, fallback / 1000.0);
    if (!std::isfinite(seconds) || seconds <= 0) return fallback;
    return long(std::min(seconds, 600.0) * 1000);
}

}  // namespace

std::string Morvix::Request::url() const {
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/morvix/Applications/getInfo?unique_id=" + percentEncoded(uniqueId) +
           "&platform_id=" + std::to_string(kPlatformId) + "&version_no=" + percentEncoded(versionNo);
}

// The service reads the content type from the same line as the credentials.
std::string Morvix::Request::headerLine() const {
    return "Authorization: Basic " + printable(credentials) + " Content-Type: application/json; charset=utf-8";
}

Morvix::Request Morvix::requestFromSettings(const ServiceSettings& settings) {
    Request r;
    r.baseUrl = settings.get("ad_config_url");
    r.credentials = settings.get("ad_config_key");
    r.connectTimeoutMs = milliseconds(settings, "ad_config_connect_timeout", r.connectTimeoutMs);
    r.totalTimeoutMs = milliseconds(settings, "ad_config_timeout", r.totalTimeoutMs);
    return r;
}

std::string Morvix::getUniqueId() {
    std::string id = ServiceSettings::load().get("unique_id");
    if (id.empty() && Platform::get().host) id = Platform::get().host->getUniqueId();
    return id;
}

std::string Morvix::getVersionNo() {
    std::string version = ServiceSettings::load().get("version_no");
    if (version.empty() && Platform::get().host) version = Platform::get().host->getVersionNo();
    return version;
}


// ---- the main-thread completion

namespace {

int statusOf(const json& value) {
    if (!value.is_number()) return 0;
    double v = value.get<double>();
    return std::isfinite(v) ? int(std::clamp(v, double(INT_MIN), double(INT_MAX))) : 0;
}

// Every form in which the credentials could come back in a logged text: as set and as sent
// (control characters dropped), each also as JSON writes it inside a text.
std::vector<std::string> secretForms(const std::string& secret) {
    std::vector<std::string> forms;
    for (const std::string& form : {secret, printable(secret)}) {
        std::string quoted = json(form).dump(-1, ' ', false, json::error_handler_t::replace);
        for (std::string f : {form, quoted.substr(1, quoted.size() - 2)})
            if (!f.empty()) forms.push_back(f);
    }
    return forms;
}

bool carriesAny(const std::string& text, const std::vector<std::string>& forms) {
    return std::any_of(forms.begin(), forms.end(), [&](const std::string& f) { return text.find(f) != std::string::npos; });
}

// Whatever the service sends back, the credentials do not reach the log: each stretch of the text
// covered by any form of them, overlapping ones together, becomes "***". Should the masks join
// what is left into a form again, none of the text is kept.
std::string withoutSecret(const std::string& text, const std::string& secret) {
    std::vector<std::string> forms = secretForms(secret);
    std::vector<bool> masked(text.size(), false);
    for (const std::string& f : forms)
        for (size_t at = text.find(f); at != std::string::npos; at = text.find(f, at + 1))
            std::fill(masked.begin() + long(at), masked.begin() + long(at + f.size()), true);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!masked[i]) out += text[i];
        else if (i == 0 || !masked[i - 1]) out += "***";
    }
    return carriesAny(out, forms) ? "(withheld: it carries the credentials)" : out;
}

void logWithoutSecret(const std::string& line, const std::string& secret) {
    eng::log("%s", withoutSecret(line, secret).c_str());
}

// The outcome code, with the log lines of each status; applies the answer where the status says so.
int applyStatus(const json& document) {
    int status = statusOf(document["status"]);
    bool apply = false;
    switch (status) {
    case 200: eng::log("Morvix:新規バージョンを追加しました"); apply = true; break;
    case 201: apply = true; break;
    case 401: eng::log("Morvix:アプリが登録されていません"); break;
    case 402: eng::log("Morvix:パラメーターが足りません"); break;
    case 403: eng::log("Morvix:広告設定がありません"); apply = true; break;
    case 404: eng::log("Morvix:新規バージョンの保存に失敗しました"); break;
    case 405: eng::log("Morvix:バージョンの保存に失敗しました"); break;
    default: break;
    }
    if (apply) Morvix::setJsonData(document);
    return status;
}

// Whether arrays and objects in `text` nest deeper than `limit`, counted in one pass without
// recursion; brackets inside texts do not count. Up to where a JSON reader would stop at a fault,
// it sees the same nesting.
bool nestedDeeperThan(const std::string& text, int limit) {
    int depth = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inText) {
            if (c == '\\') ++i;  // the escaped character cannot end the text
            else if (c == '"') inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// What the log shows of an answer: the document written out again, masked before it is cut so
// that the cut leaves no piece of the credentials, and cut at a character's start.
std::string summaryOf(const json& document, const std::string& secret) {
    if (document.is_discarded()) return "null";
    std::string text = withoutSecret(document.dump(-1, ' ', false, json::error_handler_t::replace), secret);
    if (text.size() <= kShownAnswerBytes) return text;
    size_t cut = kShownAnswerBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + " … (" + std::to_string(text.size()) + " bytes)";
}

// The answer as a document; a discarded one when it is no JSON or nests deeper than any answer of
// the service would. Writing a document out, copying and comparing it take a stack frame per level,
// so such an answer is turned away before it becomes a document at all.
json readAnswer(const std::string& body, const std::string& secret) {
    if (nestedDeeperThan(body, Morvix::kMaxDepth)) {
        eng::log("Morvix:parse json\n(nested deeper than %d levels)", Morvix::kMaxDepth);
        return json(json::value_t::discarded);
    }
    json document = json::parse(body, nullptr, false);
    logWithoutSecret("Morvix:parse json\n" + summaryOf(document, secret), secret);
    return document;
}

void complete(const AdTransfer& t, const std::string& secret, void (*done)(int)) {
    if (!t.received) {
        eng::log("Morvix load failure");
        logWithoutSecret("Morvix: " + t.failure, secret);
        if (done) done(Morvix::kFailed);
        return;
    }
    eng::log("Morvix ResponseCode%ld", t.httpCode);
    int status = Morvix::applyAnswer(t.body, secret);
    if (done) done(status);
    if (status != Morvix::kUnreadable) eng::log("Morvix load success");
}

}  // namespace

int Morvix::applyAnswer(const std::string& body, const std::string& secret) {
    json document = readAnswer(body, secret);
    if (!document.is_object() || !document.contains("status") || document["status"].is_null()) {
        eng::log("Morvix:jsonのパースor取得に失敗しました");
        return kUnreadable;
    }
    return applyStatus(document);
}

void Morvix::loadMorvix(void (*done)(int)) {
    Request r = requestFromSettings(ServiceSettings::load());
    if (r.baseUrl.empty()) {
        eng::log("Morvix: no service address is set; the ad configuration stays empty");
        return;
    }
    r.uniqueId = getUniqueId();
    r.versionNo = getVersionNo();
    loadMorvix(r, done);
}

// The worker's answer is picked up by a step of the director on the main thread; the step goes
// with the director, so a completion never runs once the game has shut down.
void Morvix::loadMorvix(const Request& request, void (*done)(int)) {
    cancel();
    if (request.baseUrl.empty()) return;
    auto transfer = std::make_shared<AdTransfer>();
    startAdTransfer(request, transfer);
    std::string secret = request.credentials;
    auto pickUp = [transfer, secret, done](float) {
        if (!transfer->finished.load()) return;
        eng::Director::get().scheduler().unschedule(nullptr, kStepKey);
        finishAdTransfer();  // it has nothing left to do
        complete(*transfer, secret, done);
        isLoad = true;
    };
    eng::Director::get().scheduler().schedule(nullptr, {}, pickUp, kStepKey, 0, eng::kRepeatForever, 0);
}

void Morvix::cancel() {
    if (eng::Director::exists()) eng::Director::get().scheduler().unschedule(nullptr, kStepKey);
    stopAdTransfer();
}

void Morvix::reset() {
    cancel();
    adSetting.clear();
    isIosRelease = false;
    isLoad = false;
}

// ---- applying the answer

namespace {

// A field of an entry as the service sends it: a decimal text. Anything else reads as 0.
int textNumber(const json& entry, const char* key) {
    if (!entry.is_object()) return 0;
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return 0;
    long v = std::strtol(it->get_ref<const std::string&>().c_str(), nullptr, 10);
    return int(std::clamp(v, long(INT_MIN), long(INT_MAX)));
}

eng::ValueMap entriesOf(const json& list) {
    eng::ValueMap entries;
    if (!list.is_array()) return entries;
    for (size_t i = 0; i < list.size(); ++i) {
        entries[std::to_string(i)] = eng::ValueMap{{"ad_network_id", textNumber(list[i], "ad_network_id")},
                                                   {"frequency", textNumber(list[i], "frequency")}};
    }
    return entries;
}

}  // namespace

void Morvix::setJsonData(const json& document) {
    if (!document.is_object()) return;
    for (const char* type : {"1", "2", "3", "4", "5", "6"})
        if (document.contains(type)) adSetting[type] = entriesOf(document[type]);
    if (document.contains("release_status"))
        adSetting["release_status"] = textNumber(document, "release_status");
    if (document.contains("is_ios_release")) {
        const json& ios = document["is_ios_release"];
        isIosRelease = ios.is_boolean() && ios.get<bool>();
    }
}

// ---- lookups

namespace {

const eng::Value* entryOf(const std::string& type, int entry) {
    auto it = Morvix::adSetting.find(type);
    if (it == Morvix::adSetting.end() || !it->second.isMap()) return nullptr;
    const eng::Value& e = it->second[std::to_string(entry)];
    return e.isMap() ? &e : nullptr;
}

}  // namespace

int Morvix::getAdTypeCount(const std::string& type) {
    auto it = adSetting.find(type);
    return it != adSetting.end() && it->second.isMap() ? int(it->second.size()) : 0;
}

int Morvix::getAdNetwork(const std::string& type, int entry) {
    const eng::Value* e = entryOf(type, entry);
    return e ? (*e)["ad_network_id"].asInt() : kAbsent;
}

int Morvix::getFrequency(const std::string& type, int entry) {
    const eng::Value* e = entryOf(type, entry);
    return e ? (*e)["frequency"].asInt() : kAbsent;
}
