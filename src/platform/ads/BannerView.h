#pragma once

#include <memory>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/core/Event.h"

namespace rv::adnet {

/// A banner of the primary network: a slot of a fixed size and position, drawn on top of every
/// screen (across scene loads) while it is shown and holds an ad. It starts shown, as the
/// network's banners do; a loaded ad appears in it on the frame the load answers.
class BannerView {
 public:
  BannerView(std::string unit, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  /// Requests an ad for the slot; the answer comes on a later frame (OnBannerAdLoaded or
  /// OnBannerAdLoadFailed).
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  /// Takes the slot off the screen for good.
  void Destroy();

  bool Visible() const { return visible_; }
  bool Loaded() const { return loaded_; }
  /// Drawn now: visible and holding an ad.
  bool OnScreen() const;
  const std::string& Unit() const { return unit_; }
  AdSize Size() const { return size_; }
  AdPosition Position() const { return position_; }

  Event<> OnBannerAdLoaded;
  Event<AdError> OnBannerAdLoadFailed;
  Event<> OnAdClicked;

 private:
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  int slot_ = -1;
  bool visible_ = true;
  bool loaded_ = false;
  bool destroyed_ = false;
  /// Tested by answers that arrive after the view is gone.
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace rv::adnet
