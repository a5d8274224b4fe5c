/*
 * Checks the switch for hints and the balloon that shows a control's tooltip. ApplicationHints is
 * one object shared by the whole process: switched on, it answers a tooltip request with a
 * balloon, and switched off, it stops the request before the button's event filter counts it. The
 * layout test needs no window, since the balloon's shape is worked out from a text size, a point
 * and a screen rectangle.
 */
#include "ui/assistant/ApplicationHints.h"
#include "ui/assistant/BalloonHint.h"
#include "ui/util/ToolTipRequests.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class Hints : public ::testing::Test
{
  protected:
    Hints()
    {
        auto* action = window.addToolBar("tools")->addAction("助手");
        action->setToolTip(QStringLiteral("显示助手"));
        // The toolbar makes the button for the action by itself, so it has to be fetched from
        // there.
        button = qobject_cast<QToolButton*>(window.findChild<QToolBar*>()->widgetForAction(action));
        window.resize(400, 300);
        window.show();
        button->installEventFilter(&counter);
    }
    // The shared object outlives the test, so hints go back on for the next one.
    ~Hints() override { ApplicationHints::Instance().SetShowHint(true); }

    QMainWindow window;
    QToolButton* button = nullptr;
    qvtest::ToolTipCounter counter;
};

} // namespace

TEST_F(Hints, OffSwallowsEveryTooltipRequest)
{
    ApplicationHints::Instance().SetShowHint(false);
    qvtest::AskForToolTip(button);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(ApplicationHints::Instance().VisibleBalloon(), nullptr);
}

TEST_F(Hints, OnShowsTheControlsTipInABalloonUntilTheMouseLeaves)
{
    ApplicationHints::Instance().SetShowHint(true);
    qvtest::AskForToolTip(button);
    BalloonHint* balloon = ApplicationHints::Instance().VisibleBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->Text(), QStringLiteral("显示助手"));
    // Shape coordinates are relative to the balloon's window. Adding its corner gives the tail's
    // tip on the screen, which must be the middle of the button.
    EXPECT_EQ(balloon->CurrentShape().Window.topLeft() + balloon->CurrentShape().Tail[0],
              button->mapToGlobal(button->rect().center()));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(ApplicationHints::Instance().VisibleBalloon(), nullptr);

    qvtest::AskForToolTip(button);
    ASSERT_NE(ApplicationHints::Instance().VisibleBalloon(), nullptr);
    ApplicationHints::Instance().SetShowHint(false); // switching off takes a showing balloon away
    EXPECT_EQ(ApplicationHints::Instance().VisibleBalloon(), nullptr);
}

TEST(BalloonHintLayout, TailTipOnThePointAndBalloonOnTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    const QSize text(100, 20);
    struct Case
    {
        QPoint tip;
        bool below;
        bool rightward;
    };
    // The text is 100 by 20. At y = 590 fewer than 20 pixels are left below the point, and at x =
    // 790 fewer than 100 to its right, so the balloon turns the other way.
    const Case cases[] = {
        {{100, 100}, true, true},   // room everywhere
        {{100, 590}, false, true},  // bottom edge: above the point
        {{790, 100}, true, false},  // right edge: reaching left
        {{790, 590}, false, false}, // corner
    };
    for (const Case& c : cases) {
        const BalloonHint::Shape shape = BalloonHint::Layout(text, c.tip, screen);
        EXPECT_EQ(shape.Window.topLeft() + shape.Tail[0], c.tip);
        EXPECT_TRUE(screen.contains(shape.Window)) << c.tip.x() << "," << c.tip.y();
        // A body that starts below the window's top edge leaves room for the tail above it, so the
        // balloon hangs under the point.
        EXPECT_EQ(shape.Body.top() > 0, c.below);
        EXPECT_EQ(shape.Tail[0].x() < shape.Body.center().x(), c.rightward);
        EXPECT_EQ(shape.Window.size(), QSize(shape.Body.width() + BalloonHint::ShadowWidth,
                                             shape.Body.height() + BalloonHint::TailHeight + BalloonHint::ShadowWidth));
        EXPECT_EQ(shape.TextRect.size(), text);
    }

    // Wider than the screen's room on either side of the point: it stays on the screen.
    const BalloonHint::Shape wide = BalloonHint::Layout({700, 20}, {400, 100}, screen);
    EXPECT_TRUE(screen.contains(wide.Window));
}
