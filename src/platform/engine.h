#pragma once
// What the game's code reaches of the engine: every service, one accessor each. Components
// reach it through `engine()`.
namespace bl {

class Clock;
class Input;
class SettingsStore;
class Log;
class Audio;
class SceneManager;
class AppServices;
class Random;
class PhysicsWorld;
class WebClient;
class AdNetwork;
class TrafficSystem;
class AndroidBridge;

class Engine {
 public:
  virtual ~Engine() = default;
  virtual Clock& clock() = 0;
  virtual Input& input() = 0;
  virtual SettingsStore& store() = 0;
  virtual Log& log() = 0;
  virtual Audio& audio() = 0;
  virtual SceneManager& scenes() = 0;
  virtual AppServices& app() = 0;
  virtual Random& random() = 0;
  virtual PhysicsWorld& physics() = 0;
  virtual WebClient& web() = 0;
  virtual AdNetwork& ads() = 0;
  virtual TrafficSystem& traffic() = 0;
  virtual AndroidBridge& android() = 0;
};

}  // namespace bl
