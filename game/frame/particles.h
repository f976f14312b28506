// Blood particles: small drops that fly under gravity and drag, come to
// rest on top of solid bricks, fade out, and on the way leave blood drips
// (TElementEngine). Local to each program: nothing is sent or recorded.
//
// The particles form a singly linked list, newest at the head, whose nodes
// come from a pool of kParticleCap made once with the engine; nothing is
// allocated per particle. The cap lies far above what a busy fight keeps
// alive (every particle dies within about two seconds); when the pool is
// empty a new particle is not made.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrl {

class TElementEngine;

struct TParticle {
  double x = 0, y = 0;    // world position
  double vx = 0, vy = 0;  // pixels per game frame
  int32_t age = 0;        // frames lived
  int32_t alpha = 255;    // opacity 0..255
  int32_t next = -1;      // pool index of the next particle; -1 at the end
  uint8_t startangle = 0;
  uint8_t life = 0;   // frames to live
  uint8_t trail = 0;  // 1: leaves drips and lies on pattern 2
};

constexpr int kParticleCap = 8192;

class TParticleEngine {
 public:
  TParticleEngine();

  // Kind 1 lives 30..54 frames, any other kind 30..39.
  void Add(uint8_t kind, double x, double y, double vx, double vy);
  void Update();
  void Draw();
  void Clear();

  int Count() const { return count_; }
  // The first particle (-1: none) and the particle at a pool index.
  int Head() const { return head_; }
  const TParticle& Node(int index) const { return pool_[static_cast<size_t>(index)]; }
  TParticle& Node(int index) { return pool_[static_cast<size_t>(index)]; }
  int Capacity() const { return static_cast<int>(pool_.size()); }
  const TParticle* Storage() const { return pool_.data(); }

  // One particle's frame step; false when it has finished. Drips go to
  // ElementEngine(), or to `drips` (the same engine, asked once per pass).
  static bool UpdateOne(TParticle& p);
  static bool UpdateOne(TParticle& p, TElementEngine& drips);
  // Whether the particle lies on the top edge of a solid brick.
  static bool Resting(const TParticle& p);

 private:
  std::vector<TParticle> pool_;
  int head_ = -1;
  int free_ = -1;  // chain of unused nodes through `next`
  int count_ = 0;
};

TParticleEngine& ParticleEngine();
// A particle of `kind` the world asks for, at (x, y) moving (dx, dy).
void FxParticle(int kind, double x, double y, double dx, double dy);

// The frame step after the item pick-up and the blood rain: the particle
// update, the upper sprite layer and the particles.
void ParticlesFrame();

}  // namespace vrl
