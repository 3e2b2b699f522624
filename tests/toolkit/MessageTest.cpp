// Window handles and posted messages.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "TApplication.h"
#include "ToolkitTesting.h"

namespace {

// Each form is destroyed at the end of its pass, so a scheme that handed freed numbers out again
// would repeat one here, and insert() would report it as already seen.
TEST(WindowHandle, IsNonZeroStableAndNeverReused) {
  std::set<uint16_t> seen;
  for (int i = 0; i < 5; ++i) {
    TForm form;
    const uint16_t h = form.Handle();
    EXPECT_NE(h, 0);
    EXPECT_EQ(form.Handle(), h);
    EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " handed out twice";
  }
}

TEST(PostedMessage, ReachesTheHandlerForItsNumberOnly) {
  TForm form;
  std::vector<std::string> got;
  form.SetMessageHandler(0x3BD, [&](TMessage& m) {
    got.push_back("done " + std::to_string(m.WParam) + " " + std::to_string(m.LParam));
  });
  form.SetMessageHandler(0x400,
                         [&](TMessage& m) { got.push_back("other " + std::to_string(m.Msg)); });
  TForm bystander;
  bystander.SetMessageHandler(0x3BD, [&](TMessage&) { got.push_back("bystander"); });
  // Asking for the handle makes the bystander a possible receiver. It listens for the same number,
  // so delivery by number alone would log "bystander".
  bystander.Handle();

  EXPECT_TRUE(PostMessage(form.Handle(), 0x3BD, 3, -7));
  EXPECT_TRUE(PostMessage(form.Handle(), 0x401, 0, 0));  // no handler: dropped
  EXPECT_TRUE(PostMessage(form.Handle(), 0x400, 0, 0));
  EXPECT_TRUE(got.empty()) << "posting must not deliver at once";
  TUserInput::Wait(10);
  // 0x400 is logged as 1024, and -7 shows that LParam keeps its sign.
  EXPECT_EQ(got, (std::vector<std::string>{"done 3 -7", "other 1024"}));
}

TEST(PostedMessage, UnknownOrGoneHandlesAreRefused) {
  uint16_t gone = 0;
  int delivered = 0;
  {
    TForm form;
    form.SetMessageHandler(1, [&](TMessage&) { ++delivered; });
    gone = form.Handle();
    // The post succeeds because the form still lives, but the message must die with it.
    // `delivered` is declared outside the block so it can be checked after the form is gone.
    EXPECT_TRUE(PostMessage(gone, 1, 0, 0));  // pending when the form goes
  }
  EXPECT_FALSE(PostMessage(gone, 1, 0, 0));
  EXPECT_FALSE(PostMessage(0, 1, 0, 0));
  TUserInput::Wait(10);
  EXPECT_EQ(delivered, 0);
}

TEST(PostedMessage, FromOtherThreadsArriveOnTheUiThreadInPostingOrder) {
  TForm form;
  const auto uiThread = std::this_thread::get_id();
  std::vector<int> got;
  bool onUiThread = true;
  form.SetMessageHandler(0x3BD, [&](TMessage& m) {
    onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
    got.push_back(m.LParam);
  });
  const uint16_t handle = form.Handle();
  constexpr int kCount = 500;
  std::thread poster([&] {
    for (int i = 0; i < kCount; ++i) PostMessage(handle, 0x3BD, 0, i);
  });
  // All 500 posts are made before this thread turns to its messages, so order is tested on a full
  // queue.
  poster.join();
  TUserInput::Wait(20);
  ASSERT_EQ(got.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(got[i], i);
  EXPECT_TRUE(onUiThread);
}

TEST(PostedMessage, AreDeliveredByProcessMessages) {
  TForm form;
  int delivered = 0;
  form.SetMessageHandler(5, [&](TMessage&) { ++delivered; });
  PostMessage(form.Handle(), 5, 0, 0);
  // A single call, with no waiting, must deliver what is already pending.
  Application->ProcessMessages();
  EXPECT_EQ(delivered, 1);
}

}  // namespace
