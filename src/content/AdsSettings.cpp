/*
 * Turns a JSON file into an AdsSettings, checking each value's type, and a number's range, before
 * it is taken. LoadAdsSettings parses the file, works on a copy of the caller's settings and reads
 * every section through one Reader, which keeps the first error and lets the reading go on. The
 * copy replaces the caller's settings only if that error is still empty at the end, so a bad file
 * changes nothing. A missing field or section is no error and leaves the value already there.
 */
#include "content/AdsSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace rv::content {

namespace {

using nlohmann::json;

// 60, 0.5, 1e+09: as short as the number reads.
std::string Plain(double value) {
  // A stream's default format keeps six significant digits and no trailing zeros, where
  // std::to_string would give 0.500000.
  std::ostringstream out;
  out << value;
  return out.str();
}

// A field error names the file and the field; the first one found is reported.
struct Reader {
  std::string file;
  // Empty as long as no check has failed. LoadAdsSettings decides by this alone, since the reading
  // methods do not report success themselves.
  std::string error;

  // Later failures are dropped, not appended: with both adLengthSeconds and reward.amount out of
  // range, only adLengthSeconds is reported, because it is read first.
  bool Fail(const std::string& field, const std::string& what) {
    if (error.empty()) {
      error = file + ": " + field + ": " + what;
    }
    return false;
  }

  // Null means either that the section is missing, which is fine, or that it is not an object,
  // which is recorded; callers skip its fields in both cases. A JSON null counts as present and
  // fails. The pointer reaches into `parent`, so the parsed document must outlive it.
  const json* Section(const json& parent, const char* name, const std::string& path) {
    auto it = parent.find(name);
    if (it == parent.end()) {
      return nullptr;
    }
    if (!it->is_object()) {
      Fail(path, "must be an object");
      return nullptr;
    }
    return &*it;
  }

  // `name` is the key looked up in `parent`, `path` the full dotted name used in messages. `out`
  // is written only after the checks have passed.
  void Text(const json& parent, const char* name, const std::string& path, std::string& out,
            bool mayBeEmpty = false) {
    auto it = parent.find(name);
    if (it == parent.end()) {
      return;
    }
    if (!it->is_string()) {
      Fail(path, "must be a string");
      return;
    }
    if (!mayBeEmpty && it->get<std::string>().empty()) {
      Fail(path, "must not be empty");
      return;
    }
    out = it->get<std::string>();
  }

  void Flag(const json& parent, const char* name, const std::string& path, bool& out) {
    auto it = parent.find(name);
    if (it == parent.end()) {
      return;
    }
    if (!it->is_boolean()) {
      Fail(path, "must be true or false");
      return;
    }
    out = it->get<bool>();
  }

  // Both bounds are allowed values. They are compared as double before the cast, so the caller's
  // range must fit T. An integer T loses the fraction: 2.7 becomes 2.
  template <class T>
  void Number(const json& parent, const char* name, const std::string& path, T& out, double low,
              double high) {
    auto it = parent.find(name);
    if (it == parent.end()) {
      return;
    }
    if (!it->is_number()) {
      Fail(path, "must be a number");
      return;
    }
    const double value = it->get<double>();
    // Written as a negated range so that a NaN, for which both comparisons are false, would be
    // refused as well.
    if (!(value >= low && value <= high)) {
      Fail(path, "must be from " + Plain(low) + " to " + Plain(high));
      return;
    }
    out = static_cast<T>(value);
  }
};

// Upper and lower case matter: "Required" is not accepted. When it returns false, `out` keeps its
// value.
bool ParseConsentStatus(const std::string& text, adnet::ConsentStatus& out) {
  if (text == "unknown") {
    out = adnet::ConsentStatus::Unknown;
  } else if (text == "notRequired") {
    out = adnet::ConsentStatus::NotRequired;
  } else if (text == "required") {
    out = adnet::ConsentStatus::Required;
  } else if (text == "obtained") {
    out = adnet::ConsentStatus::Obtained;
  } else {
    return false;
  }
  return true;
}

void ReadSimulation(Reader& r, const json& s, adnet::AdSimulationSettings& out) {
  r.Number(s, "loadDelaySeconds", "simulation.loadDelaySeconds", out.loadDelaySeconds, 0.0, 60.0);
  r.Number(s, "adLengthSeconds", "simulation.adLengthSeconds", out.adLengthSeconds, 0.1, 120.0);
  r.Number(s, "closeButtonAfterSeconds", "simulation.closeButtonAfterSeconds", out.closeButtonAfterSeconds,
           0.0, 120.0);
  if (const json* reward = r.Section(s, "reward", "simulation.reward")) {
    r.Number(*reward, "amount", "simulation.reward.amount", out.reward.amount, 0.0, 1e9);
    // An empty reward type is accepted; the currency below has to hold text if it is given.
    r.Text(*reward, "type", "simulation.reward.type", out.reward.type, true);
  }
  if (const json* paid = r.Section(s, "paidPerImpression", "simulation.paidPerImpression")) {
    r.Number(*paid, "valueMicros", "simulation.paidPerImpression.valueMicros",
             out.paidPerImpression.valueMicros, 0.0, 1e12);
    r.Text(*paid, "currency", "simulation.paidPerImpression.currency", out.paidPerImpression.currencyCode);
  }
  r.Flag(s, "secondarySupported", "simulation.secondarySupported", out.secondarySupported);
  if (const json* consent = r.Section(s, "consent", "simulation.consent")) {
    std::string status;
    r.Text(*consent, "statusAtStart", "simulation.consent.statusAtStart", status);
    // `status` is still empty when the field is missing or Text has already refused it. The
    // earlier consent status then stands and this second message is not needed.
    if (!status.empty() && !ParseConsentStatus(status, out.consentStatusAtStart)) {
      r.Fail("simulation.consent.statusAtStart", "must be unknown, notRequired, required or obtained");
    }
    r.Flag(*consent, "formAvailable", "simulation.consent.formAvailable", out.consentFormAvailable);
    r.Flag(*consent, "staysRequired", "simulation.consent.staysRequired", out.consentStaysRequired);
  }
  if (const json* house = r.Section(s, "houseAd", "simulation.houseAd")) {
    r.Text(*house, "title", "simulation.houseAd.title", out.houseAdTitle, true);
    r.Text(*house, "text", "simulation.houseAd.text", out.houseAdText, true);
  }
}

}  // namespace

// Also the starting value of AdsSettings::simulation. All but the two house ad texts stays as
// AdSimulationSettings sets it.
adnet::AdSimulationSettings AdsSettings::DefaultSimulation() {
  adnet::AdSimulationSettings s;
  s.houseAdTitle = "RUSHVALE: TEN TRACKS, SIX CARS";
  s.houseAdText = "A house ad of the game's own. Nothing is sent anywhere.";
  return s;
}

std::string LoadAdsSettings(const std::string& path, AdsSettings& settings) {
  std::ifstream in(path);
  if (!in) {
    return path + ": cannot be read";
  }
  // The last argument turns parse exceptions off: broken or empty text comes back as a discarded
  // value, tested next.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    return path + ": is not valid JSON";
  }
  if (!doc.is_object()) {
    return path + ": must hold an object";
  }
  Reader r{path, {}};
  // Starts from what the caller passed in, not from fresh defaults, so values set before the call
  // survive where the file does not mention them.
  AdsSettings s = settings;
  if (const json* p = r.Section(doc, "primary", "primary")) {
    r.Flag(*p, "testMode", "primary.testMode", s.testMode);
    r.Text(*p, "largeBannerId", "primary.largeBannerId", s.largeBannerId);
    r.Text(*p, "smallBannerId", "primary.smallBannerId", s.smallBannerId);
    r.Text(*p, "interstitialId", "primary.interstitialId", s.interstitialId);
    r.Text(*p, "staticInterstitialId", "primary.staticInterstitialId", s.staticInterstitialId);
    r.Text(*p, "rewardedId", "primary.rewardedId", s.rewardedId);
    r.Text(*p, "appOpenId", "primary.appOpenId", s.appOpenId);
    r.Flag(*p, "appOpenTestMode", "primary.appOpenTestMode", s.appOpenTestMode);
  }
  if (const json* sec = r.Section(doc, "secondary", "secondary")) {
    r.Text(*sec, "gameId", "secondary.gameId", s.secondaryGameId);
    r.Text(*sec, "otherPlatformGameId", "secondary.otherPlatformGameId", s.secondaryOtherPlatformGameId);
    r.Flag(*sec, "testMode", "secondary.testMode", s.secondaryTestMode);
    r.Text(*sec, "videoPlacement", "secondary.videoPlacement", s.videoPlacement);
    r.Text(*sec, "rewardedPlacement", "secondary.rewardedPlacement", s.rewardedPlacement);
    r.Text(*sec, "carVideoPlacement", "secondary.carVideoPlacement", s.carVideoPlacement);
  }
  r.Text(doc, "onlineServicesEnvironment", "onlineServicesEnvironment", s.onlineServicesEnvironment);
  if (const json* sim = r.Section(doc, "simulation", "simulation")) {
    ReadSimulation(r, *sim, s.simulation);
  }
  if (!r.error.empty()) {
    return r.error;
  }
  settings = s;
  return {};
}

}  // namespace rv::content
