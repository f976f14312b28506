/*
 * Checks the arithmetic and rules of the camera by setting global game state, calling one camera
 * function and reading the resulting view offsets and flags. The offset is what gets added to a
 * map position to place it on screen, so following a player yields half the surface size minus the
 * player's position. Within a test the state carries over from step to step, so the order of the
 * assignments matters. The cases cover following, free movement, the choice of player,
 * permissions, and the timed resolution check.
 */
#include "game/frame/camera.h"

#include "game/world/ports/net_port.h"
#include "tests/frame/screen_fixture.h"

using namespace vrl;

namespace {

// The Null backend is enough because these tests read numbers, not pixels. The 640 x 480 surface
// gives the 320 and 240 in the expected offsets.
class CameraView : public vrltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartGraph(VideoBackend::Null, 640, 480);
  }
  // The drawn position is set 7 and 3 pixels off the real one, so an expected offset reveals which
  // of the two the camera used. Returns the slot the player was given.
  static int AddPlayer(double x, double y, bool remote = false) {
    Tplayer p;
    p.x = x;
    p.y = y;
    p.drawx = x + 7;
    p.drawy = y + 3;
    p.remote = remote ? 1 : 0;
    p.control = remote ? 255 : 0;
    return RegisterPlayer(p);
  }
  static void MouseMove(int dx, int dy) {
    InputEvent ev;
    ev.kind = InputKind::Move;
    ev.dx = dx;
    ev.dy = dy;
    Frame().DXInput.Feed(ev);
    Frame().DXInput.Update();
  }
};

TEST_F(CameraView, CentresOnTheFollowedPlayerWithoutClamping) {
  const int local = AddPlayer(100.7, 50.2);
  MatchFlow().FollowedPlayer = static_cast<uint8_t>(local);
  CenterCamera();
  // The fraction is dropped, not rounded: 100.7 counts as 100, giving 220.
  EXPECT_EQ(Camera().ViewOffsetX, 320 - 100);
  EXPECT_EQ(Camera().ViewOffsetY, 240 - 50);

  // Near the map's corner the view still centres (it is not clamped).
  Player(local)->x = 5;
  Player(local)->y = 3;
  CenterCamera();
  EXPECT_EQ(Camera().ViewOffsetX, 315);
  EXPECT_EQ(Camera().ViewOffsetY, 237);

  // A remote player is followed at its drawn position.
  const int remote = AddPlayer(400, 300, true);
  MatchFlow().FollowedPlayer = static_cast<uint8_t>(remote);
  CenterCamera();
  EXPECT_EQ(Camera().ViewOffsetX, 320 - 407);
  EXPECT_EQ(Camera().ViewOffsetY, 240 - 303);

  // Not with a fixed camera, nor on an empty slot.
  Vars().cameratype = 0;
  // Were the camera still following, this would move the offset to 320; the unchanged -87 proves
  // the call did nothing.
  Player(remote)->drawx = 0;
  CenterCamera();
  EXPECT_EQ(Camera().ViewOffsetX, 320 - 407);
  Vars().cameratype = 1;
  MatchFlow().FollowedPlayer = 6;
  CenterCamera();
  EXPECT_EQ(Camera().ViewOffsetX, 320 - 407);
}

TEST_F(CameraView, CameraStepFollowsTheWorldsPosition) {
  const int slot = AddPlayer(200, 100);
  MatchFlow().FollowedPlayer = static_cast<uint8_t>(slot);
  Player(slot)->x = 260;
  CameraFrameStep();
  EXPECT_EQ(Camera().ViewOffsetX, 60);
  // The world's respawn reaches the camera through its hook.
  Player(slot)->x = 500;
  // An assertion that ends the test, because the next line calls through this pointer.
  ASSERT_NE(WorldToFrame().CenterCamera, nullptr);
  WorldToFrame().CenterCamera();
  EXPECT_EQ(Camera().ViewOffsetX, -180);
}

TEST_F(CameraView, FreeCameraStaysWithin255PixelsOfTheMap) {
  Grid().bricks_x = 40;
  Grid().bricks_y = 60;
  auto& cam = Camera();
  cam.FreeCamTargetX = 0;
  MouseMove(5000, 5000);  // the view moves against the mouse
  FreeCameraMove();
  // Bricks are 32 x 16 pixels, so 40 x 60 of them span 1280 x 960; the lower limits come to -895
  // and -735, the upper ones are 255.
  EXPECT_EQ(cam.FreeCamTargetX, 640 - 1280 - 255);
  EXPECT_EQ(cam.FreeCamTargetY, 480 - 960 - 255);
  MouseMove(-90000, -90000);
  FreeCameraMove();
  EXPECT_EQ(cam.FreeCamTargetX, 255);
  EXPECT_EQ(cam.FreeCamTargetY, 255);
}

TEST_F(CameraView, FreeCameraClosesAnEighthEachFrame) {
  Grid().bricks_x = 100;
  Grid().bricks_y = 100;
  auto& cam = Camera();
  cam.FreeCamTargetX = 80;
  cam.FreeCamTargetY = -81;
  FreeCameraMove();
  EXPECT_FLOAT_EQ(cam.FreeCamX, 10);
  EXPECT_EQ(cam.ViewOffsetX, 10);
  FreeCameraMove();
  // The step is an eighth of the distance left: 80 / 8 = 10, then 10 + 70 / 8 = 18.75. The
  // position keeps its fraction while the view offset is rounded to 19.
  EXPECT_FLOAT_EQ(cam.FreeCamX, 18.75f);
  EXPECT_EQ(cam.ViewOffsetX, 19);
  EXPECT_FLOAT_EQ(cam.FreeCamY, -81.0f / 8 * (1 + 7.0f / 8));
}

TEST_F(CameraView, SpectatorStepsThroughPlayersAndTheFreeCamera) {
  Vars().spectator = 1;
  SetNetworkRole(NetRole::kClient);
  AddPlayer(10, 10, true);  // slot 0
  AddPlayer(20, 20, true);  // slot 1
  RemovePlayer(1);
  AddPlayer(30, 30, true);  // slot 1 again
  AddPlayer(40, 40, true);  // slot 2
  // Leaves slots 1 and 2 occupied, with a gap at 0 for the search to skip.
  RemovePlayer(0);
  auto& flow = MatchFlow();
  flow.FollowedPlayer = 7;
  FollowNextPlayer();  // past slot 7: the free camera
  EXPECT_EQ(Camera().FreeCamera, 1);
  EXPECT_EQ(flow.FollowedPlayer, 0);
  FollowNextPlayer();  // slot 0 is empty: the next occupied slot
  EXPECT_EQ(Camera().FreeCamera, 0);
  EXPECT_EQ(flow.FollowedPlayer, 1);
  FollowNextPlayer();
  EXPECT_EQ(flow.FollowedPlayer, 2);
  EXPECT_TRUE(SpectatorCameraAllowed());
}

TEST_F(CameraView, FreeCameraIsSeededFromTheView) {
  Camera().ViewOffsetX = -300;
  Camera().ViewOffsetY = 40;
  MatchFlow().FollowedPlayer = 0;
  EXPECT_FALSE(ToggleFreeCamera());
  EXPECT_EQ(Camera().FreeCamTargetX, -300);
  EXPECT_EQ(Camera().FreeCamY, 40);
  // The result is not the new state of the flag: this call returns true and leaves FreeCamera at
  // 0.
  EXPECT_TRUE(ToggleFreeCamera());
  EXPECT_EQ(Camera().FreeCamera, 0);
}

TEST_F(CameraView, NextPlayerNeedsASpectator) {
  AddPlayer(10, 10);
  FollowNextPlayer();
  EXPECT_EQ(ConsoleHistoryLine(0), "You are not spectator");

  // One player, already followed: nothing changes.
  Vars().spectator = 1;
  MatchFlow().FollowedPlayer = 0;
  FollowNextPlayer();
  EXPECT_EQ(MatchFlow().FollowedPlayer, 0);
  EXPECT_EQ(Camera().FreeCamera, 0);
}

TEST_F(CameraView, SpectatorCameraRules) {
  EXPECT_FALSE(SpectatorCameraAllowed());  // local game
  Vars().sv_dedicated = 1;
  EXPECT_FALSE(SpectatorCameraAllowed());
  SetNetworkRole(NetRole::kServer);
  EXPECT_TRUE(SpectatorCameraAllowed());
  Vars().sv_dedicated = 0;
  MatchFlow().DemoRecordedRole = 2;
  SetNetworkRole(NetRole::kLocal);
  EXPECT_TRUE(SpectatorCameraAllowed());
  Match().DemoPlaying = 1;
  Grid().bricks_x = 20;
  Grid().bricks_y = 30;
  AddPlayer(1, 1);
  AddPlayer(2, 2);
  // The recorded role that allowed the camera above is still set; it is refused now during
  // playback with two players on a 20 x 30 map, which fits the 640 x 480 surface exactly.
  EXPECT_FALSE(SpectatorCameraAllowed());
}

TEST_F(CameraView, ChangeTeamRules) {
  EXPECT_FALSE(CanChangeTeam());
  Vars().gametype = GT_CTF;
  EXPECT_TRUE(CanChangeTeam());
  SetNetworkRole(NetRole::kServer);
  Match().warmupleft = 249;
  EXPECT_FALSE(CanChangeTeam());
  // On a server the boundary is inclusive: 249 refuses, 250 allows.
  Match().warmupleft = 250;
  EXPECT_TRUE(CanChangeTeam());
  SetNetworkRole(NetRole::kClient);
  EXPECT_FALSE(CanChangeTeam());  // no countdown known
  NetPort().ServerCountdown = [] { return int32_t{5}; };
  EXPECT_TRUE(CanChangeTeam());
  MapInfo().DemoVersion = 3;
  EXPECT_FALSE(CanChangeTeam());
}

TEST_F(CameraView, LocalGameKeepsItsResolution) {
  Frame().PowerGraph.Width = 800;
  AddPlayer(1, 1, true);
  Frame().FrameTime = 100;
  CheckRModeAllowed();
  // The next check is due 5000 after the current frame time: 100 + 5000.
  EXPECT_EQ(Camera().NextRModeCheck, 5100u);
  EXPECT_EQ(Frame().PowerGraph.Width, 800);
  Frame().FrameTime = 200;  // not yet due
  SetNetworkRole(NetRole::kClient);
  CheckRModeAllowed();
  EXPECT_EQ(Camera().NextRModeCheck, 5100u);
  Camera().ServerAllowsRMode = 1;
  // A frame time equal to the due time already counts as due, so the check runs and moves on to
  // 10100.
  Frame().FrameTime = 5100;
  CheckRModeAllowed();
  EXPECT_EQ(Frame().PowerGraph.Width, 800);
  EXPECT_EQ(Camera().NextRModeCheck, 10100u);
}

TEST_F(CameraView, CursorVisibilityIsAStateNotACounter) {
  Frame().ConsoleOpen = 0;
  // With a counter, a hundred hiding calls would need as many showing calls to undo.
  for (int i = 0; i < 100; ++i) UpdateCursorVisibility();
  EXPECT_EQ(Camera().CursorShown, 0);
  Frame().ConsoleOpen = 1;
  UpdateCursorVisibility();  // shows at once, however long it was hidden
  EXPECT_EQ(Camera().CursorShown, 1);
}

}  // namespace
