/*
 * Defines the adverts the app holds, each joining a public advert interface to the `StandInAd`
 * state that the network thread reads and writes. The adverts carry no timing or fill logic: they
 * keep their unit and pass `shared_from_this` to the network, so they must be owned by a
 * `shared_ptr`. The load and visibility flags are atomics because both threads touch them.
 */
#pragma once
// The stand-in network's three kinds of advert. Each forwards loads and shows to the network,
// which answers on its own thread.
#include <memory>
#include <mutex>
#include <string>

#include "packages/adnetwork/stand_in_ad_network.h"

namespace bl {

class StandInBanner final : public BannerView,
                            public StandInAd,
                            public std::enable_shared_from_this<StandInBanner> {
 public:
  StandInBanner(StandInAdNetwork& network, std::string unit, AdSize size, BannerPlacement placement)
      : network_(network), unit_(std::move(unit)), size_(size), placement_(placement) {}
  AdEvent* event(AdEventType type) override;
  const std::string& unit() const override { return unit_; }
  AdSize size() const override { return size_; }
  BannerPlacement placement() const override { return placement_; }
  void load_ad(const AdRequest& request) override;
  // `destroy` leaves `loaded` as it was, so both flags are checked.
  bool is_loaded() const override { return loaded && !destroyed; }
  // Showing and hiding raise no event and ask nothing of the network: `visible_banners` reads the
  // flag when it is next called.
  void show() override { hidden = false; }
  void hide() override { hidden = true; }
  void destroy() override;

 private:
  // A plain reference: the advert does not keep the network alive, so it must not load after the
  // network is gone.
  StandInAdNetwork& network_;
  // Const, so `unit()` can hand out a reference without a lock.
  const std::string unit_;
  const AdSize size_;
  const BannerPlacement placement_;
};

class StandInInterstitial final : public InterstitialAd,
                                  public StandInAd,
                                  public std::enable_shared_from_this<StandInInterstitial> {
 public:
  StandInInterstitial(StandInAdNetwork& network, std::string unit)
      : network_(network), unit_(std::move(unit)) {}
  AdEvent* event(AdEventType type) override;
  const std::string& unit() const override { return unit_; }
  void load_ad(const AdRequest& request) override;
  // Turns false again once the advert is shown, as the network clears `loaded` then; another show
  // needs another load.
  bool is_loaded() const override { return loaded && !destroyed; }
  void show() override;
  void destroy() override;

 private:
  StandInAdNetwork& network_;
  const std::string unit_;
};

class StandInRewardedVideo final : public RewardBasedVideoAd,
                                   public StandInAd,
                                   public std::enable_shared_from_this<StandInRewardedVideo> {
 public:
  explicit StandInRewardedVideo(StandInAdNetwork& network) : network_(network) {}
  AdEvent* event(AdEventType type) override;
  void load_ad(const AdRequest& request, std::string unit) override;
  // There is no `destroy` for this kind, so `loaded` alone decides.
  bool is_loaded() const override { return loaded; }
  void show() override;

 private:
  StandInAdNetwork& network_;
  // Guards `unit_`, which unlike the other adverts' units changes with each load.
  std::mutex mutex_;
  std::string unit_;  // of the latest load
};

}  // namespace bl
