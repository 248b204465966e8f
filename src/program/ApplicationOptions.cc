#include "program/ApplicationOptions.h"

#include <cstdio>
#include <cstdlib>

namespace korvane {
namespace {

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

void readCommandServer(const std::string& value, ApplicationOptions& options) {
  const std::vector<std::string> parts = splitAt(value, ':');
  if (parts.size() > 2) return;
  if (parts.size() == 2) options.address = parts[0];
  options.port = static_cast<int>(std::strtoul(parts.back().c_str(), nullptr, 10));
}

}  // namespace

ApplicationOptions readApplicationOptions(const std::vector<std::string>& words) {
  ApplicationOptions options;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (name == "window_border") {
      options.framed = value == "yes";
    } else if (name == "window_position") {
      int l = 0, t = 0, w = 0, h = 0;
      if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &l, &t, &w, &h) == 4) {
        options.left = l;
        options.top = t;
        options.width = w;
        options.height = h;
      } else {
        options.left = options.top = options.width = options.height = 0;
      }
    } else if (name == "tcpserver") {
      readCommandServer(value, options);
    }
  }
  return options;
}

}  // namespace korvane
