#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "instrument/Transport.h"
#include "support/FakeClock.h"

namespace rv::test {

// An instrument at the far end of a Transport, in memory: each query gets the answer its command
// is mapped to, and every line sent is kept. Knobs make it refuse connections, stay silent or
// drop the line.
class ScriptedInstrument : public Transport {
 public:
  explicit ScriptedInstrument(FakeClock& clock) : clock_(clock) {}

  std::map<std::string, std::string> answers{
      {"*IDN?", "Bench,SM-1,0001,1.0"},
      {"MEAS:RFR:POW?", "24.62"},
      {"MEAS:AFR:FM?", "1480"},
  };
  // When set, answers every query instead of `answers`; an empty answer is none.
  std::function<std::string(const std::string&)> respond;
  bool refuses = false;  // connect() fails
  bool silent = false;   // queries get no answer: the deadline passes
  Duration latency{0};   // how long each answer takes to come
  int connects = 0;
  std::vector<std::string> sent;

  TransportStatus connect(Instant) override {
    ++connects;
    if (refuses) return TransportStatus::closed;
    up_ = true;
    return TransportStatus::ok;
  }
  void disconnect() override {
    up_ = false;
    pending_.clear();
  }
  TransportStatus sendLine(std::string_view line, Instant) override {
    if (!up_) return TransportStatus::closed;
    sent.emplace_back(line);
    if (silent) return TransportStatus::ok;
    std::string answer;
    if (respond) {
      answer = respond(std::string(line));
    } else if (const auto found = answers.find(std::string(line)); found != answers.end()) {
      answer = found->second;
    }
    if (!answer.empty()) pending_.push_back({clock_.now() + latency, std::move(answer)});
    return TransportStatus::ok;
  }
  TransportStatus readLine(std::string& line, Instant deadline) override {
    if (!up_) return TransportStatus::closed;
    if (pending_.empty() || pending_.front().first > deadline) {
      clock_.sleepUntil(deadline);
      return TransportStatus::timedOut;
    }
    clock_.sleepUntil(pending_.front().first);
    line = pending_.front().second;
    pending_.erase(pending_.begin());
    return TransportStatus::ok;
  }
  void clear() override { pending_.clear(); }
  std::string lastError() const override { return refuses ? "connection refused" : ""; }
  std::string address() const override { return "scripted"; }

 private:
  FakeClock& clock_;
  bool up_ = false;
  std::vector<std::pair<Instant, std::string>> pending_;  // when each answer is in, and it
};

}  // namespace rv::test
