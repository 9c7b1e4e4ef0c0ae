#include "adjust/Squelch.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "adjust/AutomaticRun.h"
#include "adjust/BandTable.h"
#include "adjust/ProcedureMemory.h"
#include "adjust/TuneBand.h"
#include "link/AdjustmentMemory.h"
#include "link/RadioCommands.h"
#include "link/TextForms.h"
#include "ui/Keyboard.h"
#include "ui/ScreenKit.h"

namespace rv {
namespace {

constexpr std::int16_t barMaximum = 137;  // the reading that fills the bar
constexpr std::int16_t meterStep = 5;     // above the meter's last step: the single line
constexpr int receiveRow = 2;             // 465.0250 MHz narrow

// Receiver on the test channel, transmitter off, the level meter ready.
void prepareReceiveTest(RadioLink& radio) {
  radio.sendTestCommand(SubCommand::reset);
  radio.updateRadioByte(ModeByte::testMode, ModeByte::bandSetUpBit, ModeByte::audioTestBit);
  for (std::string_view step : SubCommand::squelchSetUp) radio.sendTestCommand(step);
  radio.setTransmitMode('B');
  radio.tuneSynthesizer(squelchReceiveCode);
  radio.setTransmitPower(0, false);
}

void showGeneratorInstruction(Session& session, const std::string& frequency) {
  ConsoleScreen& screen = session.screen;
  setColors(screen, session.colors.normal());
  screen.moveCursor(18, 8);
  screen.writeLine("Apply an " + frequency + " MHz signal with no modulation from the");
  screen.moveCursor(19, 8);
  screen.writeLine("generator with enough output level to produce 6 dB quieting.");
}

// The whole meter screen for one reading. Drawing the empty track and then the bar returns every
// unchanged cell to the state it had after the previous reading, so only changed cells reach the
// terminal.
void showReading(AdjustmentScreen& meter, std::int16_t level) {
  meter.resetBar();
  meter.hidePercentBox = true;
  meter.drawAdjustmentScreen(meterLines);
  meter.hidePercentBox = false;
  meter.updateBar(level, barMaximum);
}

// Inside the bar box, below the bar: shown while the radio gives no reading.
void showNoReading(ConsoleScreen& screen, bool shown) {
  constexpr std::string_view text = "NO READING FROM THE RADIO";
  writeAt(screen, 15, 28, shown ? std::string(text) : std::string(text.size(), ' '));
}

// The generator feeds the radio the test channel, unmodulated, for as long as the meter runs; its
// output goes off on every way out of the meter.
class GeneratorFeed {
 public:
  GeneratorFeed(TestSet* generator, const std::string& frequencyMHz, double levelDbm)
      : generator_(generator) {
    if (generator_ == nullptr) return;
    double megahertz = 0.0;
    std::from_chars(frequencyMHz.data(), frequencyMHz.data() + frequencyMHz.size(), megahertz);
    generator_->setRfFrequency(megahertz * 1e6);
    generator_->setRfModulationOff();
    generator_->setRfLevel(levelDbm);
    generator_->setRfOutput(true);
  }
  ~GeneratorFeed() { stop(); }
  void stop() {
    if (generator_ != nullptr) generator_->setRfOutput(false);
    generator_ = nullptr;
  }
  GeneratorFeed(const GeneratorFeed&) = delete;
  GeneratorFeed& operator=(const GeneratorFeed&) = delete;

 private:
  TestSet* generator_;
};

// With a generator feeding the radio: row 20 offers the reading once two readings in a row are
// equal, and the report gets the meter's row. Without one it shows and records nothing.
class SteadyOffer {
 public:
  // Under --auto the steady reading is stored at once, and row 20 says so instead of the key.
  SteadyOffer(Session& session, bool fed, bool automatic)
      : session_(session), fed_(fed), automatic_(automatic) {}

  // Takes the reading of one pass of the meter (none when the radio gave no level); true while
  // the last two were equal.
  bool take(std::optional<int> level) {
    if (!fed_) return false;
    const bool steady = level && *level == previous_;
    previous_ = level.value_or(noLevel);
    const std::string_view text = !steady      ? "WAITING FOR TWO EQUAL READINGS "
                                  : automatic_ ? "READING STEADY: STORING IT     "
                                               : "READING STEADY: ENTER STORES IT";
    if (text != shown_) {
      shown_ = text;
      setColors(session_.screen, session_.colors.normal());
      writeAt(session_.screen, 20, 10, text);
    }
    return steady;
  }

  void record(int level, BandRecord::End end) {
    if (!fed_ || session_.log == nullptr) return;
    BandRecord row;
    row.item = 8;
    row.step = 1;
    row.band = bandLabel(8, 1);
    row.maximum = 255;
    row.startValue = row.finalValue = level;
    row.end = end;
    row.generatorDbm = session_.instruments.squelchLevelDbm;
    session_.log->bandClosed(row);
  }

 private:
  Session& session_;
  bool fed_;
  bool automatic_;
  // The last pass's level; noLevel when it gave none. A plain int: GCC's optimiser takes an
  // empty std::optional here for one used uninitialised.
  static constexpr int noLevel = -1;  // the meter's levels are bytes, 0 to 255
  int previous_ = noLevel;
  std::string_view shown_;
};

bool endsMeter(const std::string& key) {
  return key == keys::enter || key == keys::escape;
}

}  // namespace

void adjustSquelch(Session& session) {
  if (!loadImageForProcedure(session)) return;
  const BandRow& channel = bandTable.row(receiveRow);
  const std::string frequency(channel.frequencyText);
  showChannel(session, channel.frequencyText, channel.widthText);
  prepareReceiveTest(session.radio);
  GeneratorFeed feed(session.instruments.generator, frequency, session.instruments.squelchLevelDbm);

  AdjustmentScreen& meter = session.adjustment;
  meter.resetBar();
  std::string lastKey = session.keyboard.pollKey();
  meter.adjustmentStep = meterStep;
  meter.automaticLine = automaticProgress(session);
  showGeneratorInstruction(session, frequency);

  // Only a reply that carries a level counts; anything else leaves the bar where it was.
  std::optional<std::string> lastDigits;
  std::int16_t level = 0;
  bool noReadingShown = false;
  const bool automatic = session.automatic && !session.automaticEnded;
  SteadyOffer offer(session, session.instruments.generator != nullptr, automatic);
  while (!endsMeter(lastKey) && !session.radio.lineLost()) {
    const LinkResult<Measurement> reading =
        session.radio.readMeasurement(CommandData::measurementChannel);
    if (reading.value) {
      lastDigits = reading.value->digits;
      level = static_cast<std::int16_t>(reading.value->level);
    }
    showReading(meter, level);
    // An unanswered reading is the meter's "no reading", not a lost line.
    const bool noReading = !reading.value && !reading.heard();
    if (noReading != noReadingShown) showNoReading(session.screen, noReading);
    noReadingShown = noReading;
    // Under --auto the steady reading is taken as ENTER takes it.
    if (offer.take(reading.value ? std::optional<int>(level) : std::nullopt) && automatic) break;
    lastKey = session.keyboard.pollKey();
  }
  feed.stop();

  if (session.radio.lineLost()) return;  // nothing is stored; the menu tells the lost line
  // ESC under --auto ends the run the safe way: nothing is stored.
  if (automatic && lastKey == keys::escape) {
    session.automaticEnded = true;
    offer.record(level, BandRecord::End::aborted);
    return;
  }
  if (!lastDigits) {
    offer.record(level, BandRecord::End::aborted);
    showProcedureError(session, noAnswerMessage);
    return;
  }
  BandStore store(session);
  store.write(MemoryMap::squelchLevel, *lastDigits);
  store.endBand();
  offer.record(level, BandRecord::End::stored);
}

}  // namespace rv
