/*
 * Copies the game's own players, objects, map cells and special objects into the fixed layouts a
 * plug-in reads. Most fields go through an At, which turns an offsetof of the public struct into a
 * bounded writer, so the game's types may change their layout without moving a byte of the record.
 * The two player fills share PutIdentity. The full player fill does not clear its buffer, while
 * the added-player, object and cell fills zero theirs first. No fill checks its pointer, so
 * callers must pass a buffer of the whole record size.
 */
#include "game/botapi/bot_records.h"

#include <cstddef>
#include <cstring>

#include "common/byte_io.h"
#include "game/botapi/vrl_bot_plugin.h"

namespace vrl {

namespace {

// A writer over the record's bytes from `offset` to its end.
class At {
 public:
  At(uint8_t* record, size_t size) : record_(record), size_(size) {}
  // Each call starts a fresh writer that knows how many bytes are left: offset 236 of a 240-byte
  // record leaves 4. The offset must not exceed the size, or the unsigned subtraction wraps.
  ByteWriter operator()(size_t offset) const { return ByteWriter(record_ + offset, size_ - offset); }

 private:
  uint8_t* record_;
  size_t size_;
};

// N is the capacity of the game's string and may differ from the record's, so the text is cut to
// `capacity` first. The field takes one byte more than that: a capacity of 30 fills the 31 bytes
// of `name`.
template <size_t N>
void PutShortString(const At& at, size_t offset, const ShortString<N>& s, size_t capacity) {
  ByteWriter w = at(offset);
  w.FixedShortString(std::string(s.View().substr(0, capacity)), capacity);
}

void PutU8(const At& at, size_t offset, uint8_t v) { at(offset).U8(v); }
void PutU16(const At& at, size_t offset, uint16_t v) { at(offset).U16(v); }
void PutI32(const At& at, size_t offset, int32_t v) { at(offset).I32(v); }
void PutF64(const At& at, size_t offset, double v) { at(offset).F64(v); }

// Writes just the fields that both player records carry and leaves the rest of the buffer to the
// caller.
void PutIdentity(const At& at, const Tplayer& p) {
  PutU8(at, offsetof(TBotPlayerRecord, bot), p.control == 2 ? 1 : 0);
  PutF64(at, offsetof(TBotPlayerRecord, x), p.x);
  PutF64(at, offsetof(TBotPlayerRecord, y), p.y);
  PutF64(at, offsetof(TBotPlayerRecord, aimx), p.aimx);
  PutF64(at, offsetof(TBotPlayerRecord, aimy), p.aimy);
  PutShortString(at, offsetof(TBotPlayerRecord, name), p.name, 30);
  PutU16(at, offsetof(TBotPlayerRecord, dxid), p.dxid);
}

}  // namespace

void FillPlayerRecord(const Tplayer& p, uint8_t* record) {
  const At at(record, kPlayerRecordSize);
  // These bytes are copied in one block to the start of the record, so their order must be the
  // field order of TBotPlayerRecord up to `ammo`. A `dead` of 2 also becomes 1 here.
  const uint8_t flags[] = {static_cast<uint8_t>(p.dead > 0 ? 1 : 0),
                           static_cast<uint8_t>(p.control == 2 ? 1 : 0),
                           p.crouch,
                           p.balloon,
                           p.flagcarrier,
                           p.has_rl,
                           p.has_gl,
                           p.has_rg,
                           p.has_bfg,
                           p.has_sg,
                           p.has_mg,
                           p.has_sh,
                           p.has_pg,
                           p.refire,
                           p.weaponchange,
                           p.weapon,
                           p.nextweapon,
                           p.dir,
                           p.gauntletframe,
                           p.air,
                           p.team,
                           p.quad,
                           p.regen,
                           p.battle,
                           p.fly,
                           p.haste,
                           p.invis};
  // Catches an entry added or dropped (27 are needed), but not two entries swapped.
  static_assert(sizeof(flags) == offsetof(TBotPlayerRecord, ammo));
  at(0).Bytes(flags, sizeof(flags));
  // Entry 0 of the game's array is skipped, as the record's eight counts begin with the
  // machinegun.
  at(offsetof(TBotPlayerRecord, ammo)).Bytes(p.ammo + 1, 8);
  PutIdentity(at, p);
  // fangle counts 255 to the full turn, and a player facing right (dir 1 or 3) gets one degree
  // more: 127.5 with dir 1 gives 180 + 1 = 181.
  if (p.control != 2)
    PutF64(at, offsetof(TBotPlayerRecord, angle), p.fangle * 360.0 / 255.0 + ((p.dir == 1 || p.dir == 3) ? 1.0 : 0.0));
  PutF64(at, offsetof(TBotPlayerRecord, dx), p.dx);
  PutF64(at, offsetof(TBotPlayerRecord, dy), p.dy);
  PutI32(at, offsetof(TBotPlayerRecord, health), p.health);
  PutI32(at, offsetof(TBotPlayerRecord, armor), p.armor);
  PutI32(at, offsetof(TBotPlayerRecord, frags), p.frags);
  PutShortString(at, offsetof(TBotPlayerRecord, model), p.model, 30);
  PutShortString(at, offsetof(TBotPlayerRecord, location), p.location, 64);
}

void FillAddedPlayerRecord(const Tplayer& p, uint8_t* record) {
  std::memset(record, 0, kPlayerRecordSize);
  PutIdentity(At(record, kPlayerRecordSize), p);
}

void FillObjectRecord(const TMonoSprite& o, uint8_t* record) {
  // Clearing first keeps old buffer contents out of the padding, which no later line writes.
  std::memset(record, 0, kObjectRecordSize);
  const At at(record, kObjectRecordSize);
  // Nine bytes, matching `state` and the eight of `attr`; the order is part of the plug-in
  // interface.
  const uint8_t head[] = {o.dead, o.traced, o.kindflag, o.subkind, o.fxtimer, o.fxtimer2, o.param, o.param2, o.param3};
  at(0).Bytes(head, sizeof(head));
  PutU16(at, offsetof(TBotObjectRecord, halfsize), static_cast<uint16_t>(o.halfsize));
  const Tplayer* owner = o.owner.Get();
  // Dxid 0 stands for no owner.
  PutU16(at, offsetof(TBotObjectRecord, owner), owner != nullptr ? owner->dxid : 0);
  PutU8(at, offsetof(TBotObjectRecord, age), o.age);
  PutU16(at, offsetof(TBotObjectRecord, counter), static_cast<uint16_t>(o.counter));
  const double reals[] = {o.x, o.y, o.endx, o.endy, o.fangle, o.speed};
  // The six doubles lie side by side in the record, from x at offset 24 to speed at 64, so the
  // order of `reals` must follow the struct.
  for (size_t i = 0; i < 6; ++i) PutF64(at, offsetof(TBotObjectRecord, x) + 8 * i, reals[i]);
  ByteWriter name = at(offsetof(TBotObjectRecord, objname));
  name.FixedShortString(std::string(o.objname.View().substr(0, 30)), 30);
  PutU16(at, offsetof(TBotObjectRecord, dxid), o.dxid);
  PutF64(at, offsetof(TBotObjectRecord, gravity), o.gravity);
  PutF64(at, offsetof(TBotObjectRecord, dx), o.dx);
  PutF64(at, offsetof(TBotObjectRecord, dy), o.dy);
}

void FillMapCellRecord(const TMapCell& c, uint8_t* record) {
  std::memset(record, 0, kMapCellRecordSize);
  const At at(record, kMapCellRecordSize);
  PutU8(at, offsetof(TBotMapCell, code), c.code);
  PutU8(at, offsetof(TBotMapCell, solid), c.solid);
  PutI32(at, offsetof(TBotMapCell, countdown), c.countdown);
  PutU8(at, offsetof(TBotMapCell, pointindex), c.pointindex);
  PutU8(at, offsetof(TBotMapCell, state), c.state);
  PutF64(at, offsetof(TBotMapCell, pickupfx), c.pickupfx);
  PutU8(at, offsetof(TBotMapCell, itemcell), c.itemcell);
  PutU8(at, offsetof(TBotMapCell, animphase), c.animphase);
}

void FillSpecialObjectRecord(const TSpecialObject& o, uint8_t* record) {
  // This record has the map file's layout, so the shared map writer produces it and no offsets are
  // needed here.
  ByteWriter w(record, kSpecialObjectRecordSize);
  WriteSpecialObject(w, o);
}

}  // namespace vrl
