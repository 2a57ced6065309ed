/*
 * Tests of when the update notice panel opens, how dismissing it is remembered, and the main
 * menu's last item. NoticeWindow marks the check as started so that ticks make no real request,
 * and each test feeds a version through handleFetchedVersion and then ticks. The panel opens at
 * most once per window, stays hidden while the export or reveal panel is shown, and stays away
 * after a dismissal, which saves the version seen to the preferences. The last test runs one real
 * check against a local server to show that reopened windows send no second request.
 */
#include "../update/LocalHttpServer.h"
#include "EditorWindow.h"
#include "FakeDesktop.h"
#include "PanelTestSupport.h"
#include "editor/MainMenu.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"
#include "version/SiteAddress.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

namespace
{
/** A window whose processor has already had its check started, so that its ticks never
    reach out to the real web site; the test supplies the fetched version itself. */
struct NoticeWindow
{
    // seen is the version already dismissed, and it decides whether a fetched version opens the
    // panel.
    explicit NoticeWindow (const juce::String& seen = {})
    {
        ProcessorTestAccess::setUpdateCheckStarted (window.processor(), true);
        ProcessorTestAccess::setUpdateSeen (window.processor(), seen);
    }

    juce::String lastMenuItem()
    {
        juce::String text;
        const auto menu = buildMainMenuFor (window.editor());

        // The iterator is not recursive, so only top-level items are visited and the last one's
        // text is kept.
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            text = it.getItem().text;

        return text;
    }

    // Declared before the window, so the guard is built first and destroyed last, around the whole
    // life of the window.
    PreferencesFileGuard preferences;
    EditorWindow window;
};
} // namespace

TEST (UpdateNotice, OpensOnceForANewerVersion)
{
    NoticeWindow notice;
    auto& editor = notice.window.editor();

    handleFetchedVersion (&notice.window.processor(), "1.0.7");
    notice.window.tick();
    ASSERT_TRUE (editor.updatePanel.isVisible());
    // Being the last child puts the panel in front of every other child.
    EXPECT_EQ (editor.getIndexOfChildComponent (&editor.updatePanel), editor.getNumChildComponents() - 1);
    EXPECT_EQ (notice.lastMenuItem(), "Update Available");
    notice.window.snapshot ("update-notice-opened");

    // Hidden some other way it stays away from this window: it opens once per window.
    editor.updatePanel.setVisible (false);
    // Three ticks show that the panel is not brought back once hidden in this window.
    notice.window.tick (3);
    EXPECT_FALSE (editor.updatePanel.isVisible());
}

TEST (UpdateNotice, DismissingRemembersTheVersion)
{
    NoticeWindow notice;
    auto& processor = notice.window.processor();
    auto& editor = notice.window.editor();

    handleFetchedVersion (&processor, "1.0.7");
    notice.window.tick();
    ASSERT_TRUE (editor.updatePanel.isVisible());

    clickButton (editor.updatePanel.closeButton);
    EXPECT_FALSE (editor.updatePanel.isVisible());
    // Dismissing stores the version as seen and clears updateAvailable. The menu item still reads
    // "Update Available" below.
    EXPECT_EQ (processor.updateSeen(), "1.0.7");
    EXPECT_FALSE (processor.updateAvailable());

    const auto saved = notice.preferences.saved();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("updateSeen"), "1.0.7");

    // The menu still offers the notice for as long as the processor lives.
    EXPECT_EQ (notice.lastMenuItem(), "Update Available");
    editor.handleMainMenuResult (MainMenuItem::updateOrSite);
    EXPECT_TRUE (editor.updatePanel.isVisible());
}

TEST (UpdateNotice, FollowsThePublishedVersion)
{
    const struct
    {
        const char* published;
        const char* seen;
        bool opens;
        const char* lastItem;
    } cases[] = {
        {"1.0.7", "", true, "Update Available"},
        {"1.0.7", "1.0.7", false, "Update Available"},
        {"1.1", "1.0.9", true, "Update Available"},
        {"1.0.6", "", false, nullptr},
        {"1.0.5", "", false, nullptr},
    };

    // A published version equal to the seen one opens nothing but keeps the menu item. Versions
    // 1.0.6 and 1.0.5 count as not newer, so the last item falls back to the site host.
    for (const auto& c : cases)
    {
        NoticeWindow notice (c.seen);
        handleFetchedVersion (&notice.window.processor(), c.published);
        notice.window.tick();

        EXPECT_EQ (notice.window.editor().updatePanel.isVisible(), c.opens) << c.published;
        EXPECT_EQ (notice.lastMenuItem(), c.lastItem != nullptr ? juce::String (c.lastItem) : productSiteHost()) << c.published;
    }
}

TEST (UpdateNotice, WaitsWhileTheExportOrRevealPanelIsOpen)
{
    for (auto* panelName : {"export", "reveal"})
    {
        NoticeWindow notice;
        auto& editor = notice.window.editor();
        // The casts give both branches of the conditional one type, so either panel can be bound
        // to a juce::Component&.
        auto& panel = juce::String (panelName) == "export" ? (juce::Component&) editor.exportPanel
                                                           : (juce::Component&) editor.decodePanel;
        panel.setVisible (true);

        handleFetchedVersion (&notice.window.processor(), "1.0.7");
        notice.window.tick (3);
        EXPECT_FALSE (editor.updatePanel.isVisible()) << panelName;

        panel.setVisible (false);
        notice.window.tick();
        EXPECT_TRUE (editor.updatePanel.isVisible()) << panelName;
    }
}

TEST (UpdateNotice, ASecondWindowStartsNoSecondCheck)
{
    const LocalHttpServer server (LocalHttpServer::Reply::text (200, "1.0.7"));
    const PreferencesFileGuard preferences;
    EditorWindow window;
    auto& processor = window.processor();

    // The test window marks its processor as checked; this one checks for real, once.
    ProcessorTestAccess::setUpdateCheckStarted (processor, false);
    startUpdateCheckAgainst (processor, server.baseAddress());
    window.tick();
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return processor.latestVersion().isNotEmpty(); }));
    window.tick();
    EXPECT_TRUE (window.editor().updatePanel.isVisible());

    // Closing the window without dismissing: the next window shows the notice again.
    window.open();
    window.tick();
    EXPECT_TRUE (window.editor().updatePanel.isVisible());

    clickButton (window.editor().updatePanel.closeButton);
    window.open();
    window.tick (3);
    EXPECT_FALSE (window.editor().updatePanel.isVisible());

    pumpMessages (100);
    // After pumping, one request in total shows that neither reopened window started another
    // check.
    EXPECT_EQ (server.numRequests(), 1);
}
