// A vehicles document of one vehicle (id 1) in a temporary folder, with
// cursors on the vehicle's element, for the unit settings tests.
#ifndef AMBREL_TESTS_TRACKING_ZQB_SETTINGS_DOC_H_
#define AMBREL_TESTS_TRACKING_ZQB_SETTINGS_DOC_H_

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/doc.h"
#include "foundation/settings/rwb_operator.h"
#include "platform/text_codec.h"
#include "support/test_support.h"
#include "tracking/TrackingHardwareNoltSettings.h"

namespace testsupport {

class ZqbSettingsDoc {
 public:
  // The ten keys below "unit_settings", in writing order.
  static inline const std::vector<std::string> kKeys = {
      "storing_history", "geofence",         "local_geofence",    "alarms",        "gprs_server",
      "gprs_packets",    "sleep_parameters", "data_calls_filter", "sensor_filter", "zqb9"};

  // `extra` is XML placed inside the vehicle element.
  explicit ZqbSettingsDoc(const std::string& extra = "") {
    writeFile(path(), "<?xml version=\"1.0\"?>\n<vehicles><vehicle><id>1</id>" + extra + "</vehicle></vehicles>\n");
    doc_ = beacon::createDoc(1);
    doc_->open(platform::utf8ToUtf16(path()));
    node_ = std::make_unique<beacon::RWBOperator>(*doc_, u"/vehicle", u"id", u"1");
  }

  const std::string path() const { return dir_.file("vehicles.xml"); }
  bool write(const thd_nolt::TrackingHardwareNoltSettings& settings) { return settings.write(*node_); }
  bool read(thd_nolt::TrackingHardwareNoltSettings& settings) const { return settings.read(*node_); }
  void save() { doc_->save(); }

  // Sets key `index` to `text` directly in the document.
  void setText(size_t index, const std::string& text) {
    node_->setString(u"unit_settings/" + platform::utf8ToUtf16(kKeys[index]), platform::utf8ToUtf16(text));
  }

  // The ten texts as they stand in the document.
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const std::string& key : kKeys) {
      result.push_back(
          platform::utf16ToUtf8(node_->getString(u"unit_settings/" + platform::utf8ToUtf16(key), std::nothrow)));
    }
    return result;
  }

 private:
  TempDir dir_;
  std::unique_ptr<beacon::Doc> doc_;
  std::unique_ptr<beacon::RWBOperator> node_;
};

}  // namespace testsupport

#endif  // AMBREL_TESTS_TRACKING_ZQB_SETTINGS_DOC_H_
