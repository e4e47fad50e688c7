// A settings file of any content: a key written reads back as written, and
// every other line keeps its bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "IniDocument.h"

namespace {

// Lines with their endings, as the editor sees them.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::string WithoutEnding(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const char* keys[] = {"Sound", "Aktiv", "Autostart", "HotKey"};
    const std::string key = keys[input.ConsumeIntegralInRange(0, 3)];
    const std::string value = std::to_string(input.ConsumeIntegral<std::int32_t>());
    const std::string before = input.ConsumeRemainingBytesAsString();

    kippwerk::IniDocument document(before);
    Check(document.Text() == before);  // parsing alone changes nothing
    document.Set("General", key, value);
    const std::string after = document.Text();
    Check(kippwerk::IniDocument(after).Get("General", key) == value);

    // Apart from the written line, at most a new section header and one line
    // that gained its missing ending, both texts hold the same lines in order.
    const std::vector<std::string> old = Lines(before);
    const std::vector<std::string> now = Lines(after);
    std::size_t front = 0;
    while (front < old.size() && front < now.size() && old[front] == now[front]) ++front;
    std::size_t back = 0;
    while (back < old.size() - front && back < now.size() - front &&
           old[old.size() - 1 - back] == now[now.size() - 1 - back])
        ++back;
    const std::size_t removed = old.size() - front - back;
    const std::size_t added = now.size() - front - back;
    Check(removed <= 1 && added <= 3);
    for (std::size_t i = front; i < front + added; ++i) {
        const std::string line = WithoutEnding(now[i]);
        const bool gainedEnding = removed == 1 && i == front &&
                                  (now[i] == old[front] + "\n" || now[i] == old[front] + "\r\n");
        Check(line == key + "=" + value || line == "[General]" || gainedEnding);
    }
    return 0;
}
