// Checks the performance targets against one run of the benchmarks: reads the targets file and
// the JSON results of every benchmark program, prints each target with its measured figure and
// whether it holds, and optionally writes the same table in Markdown for the README.
//
//   report_targets TARGETS RESULTS.json... [--markdown FILE]
//
// Exit status 0 when every target holds, 1 when one does not or could not be measured, 2 for
// unreadable input. A benchmark's time is the median of its repetitions (wall-clock time).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// ---- Sections: measurements · targets · figures · the table

// ---- Measurements

struct Measured {
    std::vector<double> samples;  // seconds, one per repetition
    // Set only from the library's own "median" aggregate. A run without one leaves this empty, and
    // term() then works the median out from the samples.
    std::optional<double> median;
    std::map<std::string, std::vector<double>> counters;  // user counters: each repetition's value
    std::map<std::string, double> counterMedians;
    // The first label that isn't empty is kept. Once error is set, a term that reads this
    // benchmark reports the failure instead of a figure.
    std::string label, error;
};

// The fields Google Benchmark writes for every run; any other number is a user counter.
bool isCounter(const std::string& field) {
    // A number under a name not in this list is kept as a counter, so a standard numeric field
    // left out here would turn up among the user counters.
    static const char* const standard[] = {"family_index", "per_family_instance_index", "repetitions",
                                           "repetition_index", "threads", "iterations", "real_time", "cpu_time"};
    return std::none_of(std::begin(standard), std::end(standard), [&](const char* s) { return field == s; });
}
using Results = std::map<std::string, Measured>;

// Brings each time to seconds so that benchmarks reporting in different units can be divided by
// each other. A unit other than these three is taken as seconds already.
double toSeconds(double t, const std::string& unit) {
    if (unit == "ns") return t * 1e-9;
    if (unit == "us") return t * 1e-6;
    if (unit == "ms") return t * 1e-3;
    return t;
}

// "store_flush/1000/repeats:5/real_time" names the benchmark "store_flush/1000".
std::string plainName(const std::string& run) {
    std::string out;
    std::istringstream parts(run);
    for (std::string part; std::getline(parts, part, '/');) {
        // Arguments such as the 1000 in "store_flush/1000" stay, because they tell apart runs of
        // the same function. Only the parts that say how the run was timed or repeated are
        // dropped, so "tick/7/real_time" becomes "tick/7".
        bool decoration = part == "real_time" || part == "manual_time" || part.rfind("repeats:", 0) == 0 ||
                          part.rfind("iterations:", 0) == 0 || part.rfind("min_time:", 0) == 0;
        if (!decoration) out += (out.empty() ? "" : "/") + part;
    }
    return out;
}

// Google Benchmark writes NaN for the spread of a counter that is 0 in every repetition; JSON
// knows no such number.
std::string withoutNaN(std::string text) {
    // The signed forms need entries of their own, since ": NaN" is not found inside ": -NaN". The
    // null put in their place is not a number, so readResults() skips that field.
    for (const char* bad : {": -NaN", ": NaN", ": -Infinity", ": Infinity"})
        for (size_t at; (at = text.find(bad)) != std::string::npos;) text.replace(at, std::strlen(bad), ": null");
    return text;
}

// Adds one results file to what earlier files gave: entries with the same plain name gather in one
// Measured. On false nothing has been added.
bool readResults(const std::string& path, Results& results) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off, so malformed text comes back as a discarded value. A
    // file that cannot be opened gives empty text and ends the same way.
    nlohmann::json doc = nlohmann::json::parse(withoutNaN(text.str()), nullptr, false);
    if (doc.is_discarded() || !doc.contains("benchmarks")) return false;
    for (const auto& b : doc["benchmarks"]) {
        // The run name is shared by the repetitions and their aggregates, while "name" carries a
        // suffix such as "_median", so it is only the fallback. The entry is created for a failed
        // run too, which lets the table say why it failed rather than "not measured".
        Measured& m = results[plainName(b.value("run_name", b.value("name", "")))];
        if (b.value("error_occurred", false)) m.error = b.value("error_message", "failed");
        if (b.contains("label") && m.label.empty()) m.label = b["label"].get<std::string>();
        double t = toSeconds(b.value("real_time", 0.0), b.value("time_unit", "ns"));
        std::string type = b.value("run_type", "iteration");
        // Mean, standard deviation and the other aggregates match neither this test nor
        // "iteration", so their times and counters are left out of the figures.
        bool median = type == "aggregate" && b.value("aggregate_name", "") == "median";
        if (median) m.median = t;
        if (type == "iteration") m.samples.push_back(t);
        for (const auto& [field, v] : b.items()) {
            if (!v.is_number() || !isCounter(field)) continue;
            if (median) m.counterMedians[field] = v.get<double>();
            if (type == "iteration") m.counters[field].push_back(v.get<double>());
        }
    }
    return true;
}

// Takes a copy because sorting would disturb the recorded order. An even count averages the middle
// two: 1, 2, 4, 9 gives 3. No values gives no median rather than 0.
std::optional<double> medianOf(std::vector<double> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---- Targets
//   what | target | A / B | <= limit, >= limit, or info

struct Target {
    // The figure judged is a divided by b, and relation says on which side of the limit it must
    // fall. For "info" the limit stays 0 and is not used.
    std::string what, target, a, b, relation;
    double limit = 0;
};

std::string trim(std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    // The carriage return is stripped here so that a file with Windows line ends parses alike. For
    // a blank string both searches return npos: the first erase empties it, and npos + 1 wraps to
    // 0 in this one.
    s.erase(s.find_last_not_of(" \t\r") + 1);
    return s;
}

std::vector<std::string> split(const std::string& line, const std::string& sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = line.find(sep, from)) != std::string::npos; from = at + sep.size())
        out.push_back(trim(line.substr(from, at - from)));
    out.push_back(trim(line.substr(from)));
    return out;
}

double number(const std::string& s) {  // "1.3" or "1/300"
    auto slash = s.find('/');
    if (slash == std::string::npos) return std::stod(s);
    return std::stod(s.substr(0, slash)) / std::stod(s.substr(slash + 1));
}

std::optional<Target> parseTarget(const std::string& line) {
    std::vector<std::string> f = split(line, " | ");
    if (f.size() != 4) return std::nullopt;
    std::vector<std::string> ratio = split(f[2], " / ");
    std::vector<std::string> rule = split(f[3], " ");
    if (ratio.size() != 2 || rule.empty()) return std::nullopt;
    Target t{f[0], f[1], ratio[0], ratio[1], rule[0]};
    // Accepted before the limit is looked at, because an "info" line needs none.
    if (t.relation == "info") return t;
    if ((t.relation != "<=" && t.relation != ">=") || rule.size() != 2) return std::nullopt;
    t.limit = number(rule[1]);
    return t;
}

bool readTargets(const std::string& path, std::vector<Target>& targets) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        // The empty test must come first, as it guards the look at the first character. Trimming
        // lets an indented "#" start a comment too.
        if (trim(line).empty() || trim(line)[0] == '#') continue;
        std::optional<Target> t = parseTarget(line);
        if (!t) {
            std::fprintf(stderr, "report_targets: %s: cannot read the line: %s\n", path.c_str(), line.c_str());
            return false;
        }
        targets.push_back(*t);
    }
    return true;
}

// ---- Figures

struct Term {
    std::optional<double> value;  // seconds, or a counter's value in its own unit
    std::string shown;  // "128 µs", "frame (16.7 ms)", or why there is no figure
    std::string label;
};

// Picks the unit by size, trying the smallest first: 0.0005 s is shown as "500.0 µs" and 1/60 s as
// "16.67 ms".
std::string duration(double s) {
    char text[32];
    if (s < 1e-6) std::snprintf(text, sizeof text, "%.1f ns", s * 1e9);
    else if (s < 1e-3) std::snprintf(text, sizeof text, "%.1f µs", s * 1e6);
    else if (s < 1) std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    else std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

bool matches(const std::string& pattern, const std::string& name) {
    auto star = pattern.find('*');
    if (star == std::string::npos) return pattern == name;
    std::string head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    return name.size() >= head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// "peak_rss_MiB" is shown in MiB, "cpu_seconds" as a duration.
std::string counterText(const std::string& counter, double v) {
    auto endsWith = [&](const std::string& tail) {
        return counter.size() >= tail.size() && counter.compare(counter.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Without the special case a zero would be shown as "0.0 ns".
    if (endsWith("_seconds")) return v == 0 ? "0 s" : duration(v);
    char text[32];
    if (endsWith("_MiB")) std::snprintf(text, sizeof text, "%.1f MiB", v);
    else std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// "play_two_hours[peak_rss_MiB]": a counter of a benchmark, the median of its repetitions.
Term counterTerm(const std::string& name, const Results& results) {
    auto open = name.find('[');
    // Relies on term() having checked for "[" and a closing "]"; the 2 taken off the length stands
    // for those two brackets.
    std::string run = name.substr(0, open), counter = name.substr(open + 1, name.size() - open - 2);
    auto found = results.find(run);
    if (found == results.end()) return {std::nullopt, "not measured: " + run, ""};
    const Measured& m = found->second;
    if (!m.error.empty()) return {std::nullopt, run + " failed: " + m.error, ""};
    std::optional<double> v;
    // The library's median wins. A benchmark run once has no aggregates, so its single value is
    // used through medianOf().
    if (auto c = m.counterMedians.find(counter); c != m.counterMedians.end()) v = c->second;
    else if (auto cs = m.counters.find(counter); cs != m.counters.end()) v = medianOf(cs->second);
    if (!v) return {std::nullopt, "no counter " + counter + " in " + run, ""};
    return {v, counterText(counter, *v), m.label};
}

// A constant, a benchmark, a benchmark's counter, or with "*" the slowest of the benchmarks it matches.
Term term(const std::string& name, const Results& results) {
    // The fixed words and numbers are tried before the benchmarks, so a benchmark named "frame" or
    // "hour", or one starting with a digit, could not be reached from a target.
    if (name == "frame") return {1.0 / 60, "frame " + duration(1.0 / 60), ""};
    if (name == "hour") return {3600.0, "hour", ""};
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        return {std::strtod(name.c_str(), nullptr), name, ""};  // "150 MiB": a number in A's unit
    if (!name.empty() && name.back() == ']' && name.find('[') != std::string::npos) return counterTerm(name, results);
    Term best{std::nullopt, "not measured: " + name, ""};
    for (const auto& [run, m] : results) {
        if (!matches(name, run)) continue;
        // One failed match fails the whole term; otherwise the slowest of the rest would pass for
        // the slowest of all.
        if (!m.error.empty()) return {std::nullopt, run + " failed: " + m.error, ""};
        std::optional<double> t = m.median ? m.median : medianOf(m.samples);
        if (t && (!best.value || *t > *best.value)) best = {t, duration(*t), m.label};
    }
    return best;
}

// Both names with "*": the pair of benchmarks the star stands for with the same text whose figure
// is the worst for the target ("screen/*/10000 / screen/*/100": each screen against itself).
struct Pair {
    Term a, b;
    std::string which;  // A's benchmark
};

// The text the pattern's star stands for in the name.
std::string starText(const std::string& pattern, const std::string& name) {
    auto star = pattern.find('*');
    return name.substr(star, name.size() - (pattern.size() - 1));
}

std::optional<Pair> worstPair(const Target& t, const Results& results) {
    std::optional<Pair> worst;
    for (const auto& [run, m] : results) {
        if (!matches(t.a, run)) continue;
        std::string which = starText(t.a, run);
        std::string other = t.b.substr(0, t.b.find('*')) + which + t.b.substr(t.b.find('*') + 1);
        Pair p{term(run, results), term(other, results), run};
        if (!p.a.value || !p.b.value || *p.b.value <= 0) return p;  // a failure shows at once
        double figure = *p.a.value / *p.b.value;
        // For ">=" the smallest ratio is the worst; for "<=" and "info" it is the largest.
        bool worse = !worst || (t.relation == ">=" ? figure < *worst->a.value / *worst->b.value
                                                    : figure > *worst->a.value / *worst->b.value);
        if (worse) worst = p;
    }
    return worst;
}

bool paired(const Target& t) {
    return t.a.find('*') != std::string::npos && t.b.find('*') != std::string::npos;
}

// ---- The table

struct Row {
    std::string what, target, measured, reference, figure, holds;
    bool failed = false;
};

Row evaluate(const Target& t, const Results& results) {
    // With stars on both sides these are the slowest of each side, perhaps from different
    // benchmarks, so a pair found below replaces them.
    Term a = term(t.a, results), b = term(t.b, results);
    std::string which;
    if (paired(t)) {
        std::optional<Pair> p = worstPair(t, results);
        if (p) a = p->a, b = p->b, which = p->which;
        else a.shown = "not measured: " + t.a;
    }
    // The row starts out as failed, so the early return for a missing figure or a reference that
    // is not positive counts against the target.
    Row row{t.what, t.target, a.shown, b.shown, "—", "NO", true};
    std::string label = !a.label.empty() ? a.label : b.label;
    if (!which.empty()) label = "worst: " + which + (label.empty() ? "" : ", " + label);
    if (!label.empty()) row.what += " (" + label + ")";
    if (t.relation == "info") {
        row.holds = "—";
        row.failed = false;
    }
    if (!a.value || !b.value || *b.value <= 0) return row;
    double figure = *a.value / *b.value;
    char text[32];
    std::snprintf(text, sizeof text, figure < 0.01 ? "%.2g" : "%.3g", figure);
    row.figure = text;
    if (t.relation == "info") return row;
    // Compares the unrounded figure, so 1.3004 is shown as 1.3 and still misses a limit of 1.3.
    bool holds = t.relation == "<=" ? figure <= t.limit : figure >= t.limit;
    row.holds = holds ? "yes" : "NO";
    row.failed = !holds;
    return row;
}

size_t width(const std::string& s) {  // in characters, not bytes
    // UTF-8 continuation bytes have 10 as their top two bits and are not counted, so "µs" is 2
    // wide though it takes 3 bytes. Byte counts would push the columns out of line.
    auto starts = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    return size_t(std::count_if(s.begin(), s.end(), starts));
}

// Order and number must agree with kHeader, which sizes the width array in printTable(), and with
// the six-column rule in writeMarkdown().
std::vector<std::string> cells(const Row& r) { return {r.what, r.target, r.measured, r.reference, r.figure, r.holds}; }

const std::vector<std::string> kHeader = {"What", "Target", "Measured", "Reference", "Figure", "Holds"};

void printTable(const std::vector<Row>& rows) {
    std::vector<size_t> w;
    for (const auto& h : kHeader) w.push_back(width(h));
    for (const auto& r : rows) {
        auto c = cells(r);
        for (size_t i = 0; i < c.size(); ++i) w[i] = std::max(w[i], width(c[i]));
    }
    auto print = [&](const std::vector<std::string>& c) {
        for (size_t i = 0; i < c.size(); ++i) {
            std::string pad(w[i] - width(c[i]), ' ');
            std::printf("%s%s%s", c[i].c_str(), pad.c_str(), i + 1 < c.size() ? "  " : "\n");
        }
    };
    print(kHeader);
    for (const auto& r : rows) print(cells(r));
}

void writeMarkdown(const std::vector<Row>& rows, const std::string& path) {
    std::ofstream out(path);
    auto line = [&](const std::vector<std::string>& c) {
        out << "|";
        for (const auto& s : c) out << " " << s << " |";
        out << "\n";
    };
    line(kHeader);
    out << "|---|---|---|---|---|---|\n";
    for (const auto& r : rows) line(cells(r));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string markdown;
    auto md = std::find(args.begin(), args.end(), "--markdown");
    if (md != args.end() && md + 1 != args.end()) {
        markdown = *(md + 1);
        // Removing the option and its value leaves the targets file first and the results files
        // after it.
        args.erase(md, md + 2);
    }
    std::vector<Target> targets;
    Results results;
    if (args.empty() || !readTargets(args[0], targets)) {
        std::fprintf(stderr, "usage: report_targets TARGETS RESULTS.json... [--markdown FILE]\n");
        return 2;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        // An unreadable results file does not stop the run; a target that finds its benchmarks
        // nowhere else then shows "not measured".
        if (!readResults(args[i], results)) std::fprintf(stderr, "report_targets: cannot read %s\n", args[i].c_str());
    }
    std::vector<Row> rows;
    // Evaluated only once every file is read, since A and B may come from different benchmark
    // programs.
    for (const auto& t : targets) rows.push_back(evaluate(t, results));
    printTable(rows);
    if (!markdown.empty()) writeMarkdown(rows, markdown);
    bool failed = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.failed; });
    std::printf("\n%s\n", failed ? "Some targets do not hold." : "Every target holds.");
    return failed ? 1 : 0;
}
