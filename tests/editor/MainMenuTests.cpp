/*
 * Tests buildMainMenu directly against a prepared processor, without an editor. It checks item
 * order and ids, which items run an action instead of returning an id, ticks and enablement taken
 * from the processor's state, and how the Window Size submenu adapts to the largest zoom the
 * screen fits. entriesOf flattens one menu level into MenuEntry records, windowSizeMenu finds the
 * size submenu, and tickedSizes combines the two. An empty MainMenuActions ({}) builds the menu
 * with no callbacks bound.
 */
#include "editor/MainMenu.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "version/SiteAddress.h"

#include <gtest/gtest.h>

namespace
{
struct MenuEntry
{
    juce::String text;
    int id = 0;
    bool enabled = false;
    bool ticked = false;
    bool hasAction = false;
    bool hasSubMenu = false;
};

// The iteration is not recursive, so a submenu's items are left out. Its parent appears once, with
// hasSubMenu set.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({item.text, item.itemID, item.isEnabled, item.isTicked, item.action != nullptr,
                            item.subMenu != nullptr});
    }

    return entries;
}

// This returns nullptr when there is no "Window Size" item. The callers dereference the result
// without a check.
const juce::PopupMenu* windowSizeMenu (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (it.getItem().text == "Window Size")
            return it.getItem().subMenu.get();

    return nullptr;
}

juce::StringArray tickedSizes (const juce::PopupMenu& menu)
{
    juce::StringArray ticked;

    for (const auto& entry : entriesOf (*windowSizeMenu (menu)))
        if (entry.ticked)
            ticked.add (entry.text);

    return ticked;
}
} // namespace

TEST (MainMenu, ListsItsItemsInOrderWithTheirIds)
{
    auto processor = makePreparedProcessor();
    const auto entries = entriesOf (buildMainMenu (*processor, {}));

    // An id of -1 marks an item that runs its own action, 0 marks the Window Size parent, and any
    // other id is returned for the editor to handle. The last item's text is the product site's
    // host name.
    const std::vector<std::pair<juce::String, int>> expected{
        {"Reset", 6}, {"Export", 1}, {"Reveal Exported Files", 3}, {"Blind Test", 7}, {"Align Tracks", 8}, {"Play from Start", -1}, {"Follow Host Transport", -1}, {"Start at Host Position Here", -1}, {"Clear Loop", 9}, {"Dark Mode", 5}, {"Hide Info View", -1}, {"Hide Waveforms", -1}, {"Window Size", 0}, {"Check for Updates", -1}, {productSiteHost(), 4}};

    ASSERT_EQ (entries.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].text, expected[i].first) << i;
        EXPECT_EQ (entries[i].id, expected[i].second) << i;
        // Exactly the items with id -1 must carry an action.
        EXPECT_EQ (entries[i].hasAction, expected[i].second == -1) << i;
        EXPECT_EQ (entries[i].hasSubMenu, expected[i].first == "Window Size") << i;
    }

    const auto sizes = entriesOf (*windowSizeMenu (buildMainMenu (*processor, {})));
    ASSERT_EQ (sizes.size(), 5u);
    EXPECT_EQ (sizes[0].text, "75%");
    EXPECT_EQ (sizes[1].text, "100%");
    EXPECT_EQ (sizes[2].text, "125%");
    EXPECT_EQ (sizes[3].text, "150%");
    EXPECT_EQ (sizes[4].text, "200%");

    // Every size runs an action and returns no id, and with no screen limit given each one is
    // enabled.
    for (const auto& size : sizes)
        EXPECT_TRUE (size.enabled && size.hasAction && size.id == -1) << size.text;
}

TEST (MainMenu, EnablesAndTicksFromTheProcessorState)
{
    auto processor = makePreparedProcessor();
    processor->setBlindMode (false);
    processor->setPlayFromStart (false);
    processor->setLightMode (false);
    processor->setInfoHidden (true);
    processor->setWaveformsHidden (false);

    // The indices follow the order checked above: 1 Export, 5 Play from Start, 6 Follow Host
    // Transport, 7 Start at Host Position Here, 9 the colour item, 10 Hide Info View, 11 Hide
    // Waveforms, 13 Check for Updates and 14 the last item.
    auto entries = entriesOf (buildMainMenu (*processor, {}));
    EXPECT_FALSE (entries[1].enabled) << "Export greyed out while names are shown";
    EXPECT_FALSE (entries[5].ticked);
    EXPECT_FALSE (entries[6].ticked);
    EXPECT_FALSE (entries[7].enabled) << "Start at Host Position Here only while following";
    // With dark mode set, the colour item offers "Light Mode", the mode it would switch to.
    EXPECT_EQ (entries[9].text, "Light Mode");
    EXPECT_TRUE (entries[10].ticked);
    EXPECT_FALSE (entries[11].ticked);
    EXPECT_TRUE (entries[13].ticked) << "update checks are on by default";

    // Only these five items may ever be greyed out in this state.
    for (const auto& entry : entries)
        EXPECT_TRUE (entry.enabled || entry.text == "Export" || entry.text == "Blind Test" || entry.text == "Align Tracks" || entry.text == "Clear Loop" || entry.text == "Start at Host Position Here") << entry.text;

    processor->setBlindMode (true);
    processor->setPlayFromStart (true);
    processor->setLightMode (true);
    processor->setInfoHidden (false);
    processor->setWaveformsHidden (true);
    ProcessorTestAccess::setLatestVersion (*processor, "1.0.7");
    processor->setFollowHostTransport (true);
    processor->setUpdateChecksOn (false);

    entries = entriesOf (buildMainMenu (*processor, {}));
    EXPECT_TRUE (entries[1].enabled);
    EXPECT_TRUE (entries[5].ticked);
    EXPECT_TRUE (entries[6].ticked);
    EXPECT_TRUE (entries[7].enabled);
    EXPECT_EQ (entries[9].text, "Dark Mode");
    EXPECT_FALSE (entries[10].ticked);
    EXPECT_TRUE (entries[11].ticked);
    EXPECT_FALSE (entries[13].ticked);
    // Once a latest version is recorded, the last item reads "Update Available" but keeps id 4.
    EXPECT_EQ (entries[14].text, "Update Available");
    EXPECT_EQ (entries[14].id, 4);
}

TEST (MainMenu, AlignTracksNeedsTwoTracksWithNamesShown)
{
    auto processor = makePreparedProcessor();
    const auto alignEnabled = [&processor]
    {
        // The item is found by id 8 rather than by its position in the menu.
        for (const auto& entry : entriesOf (buildMainMenu (*processor, {})))
            if (entry.id == 8)
                return entry.enabled;

        ADD_FAILURE() << "no Align Tracks item";
        return false;
    };

    fillSlot (*processor, 0, makeNoise (1, 4800));
    EXPECT_FALSE (alignEnabled()) << "one track";

    // Slots 0 and 3 are loaded. Two loaded tracks are enough even when their slots are not
    // adjacent.
    fillSlot (*processor, 3, makeNoise (1, 4800));
    EXPECT_TRUE (alignEnabled());

    processor->setBlindMode (true);
    EXPECT_FALSE (alignEnabled()) << "blind mode";
}

TEST (MainMenu, TicksOnlyTheWindowSizeThatMatchesTheZoom)
{
    const struct
    {
        float zoom;
        juce::StringArray ticked;
    } cases[] = {
        {1.25f, {"125%"}},
        {1.0f, {"100%"}},
        {0.75f, {"75%"}},
        {2.0f, {"200%"}},
        {1.1f, {}},
        {1.2505f, {"125%"}},
        {1.252f, {}},
    };

    auto processor = makePreparedProcessor();

    for (const auto& c : cases)
    {
        processor->setZoom (c.zoom);
        EXPECT_EQ (tickedSizes (buildMainMenu (*processor, {})), c.ticked) << c.zoom;
    }
}

TEST (MainMenu, ItemActionsCallTheirBoundActions)
{
    auto processor = makePreparedProcessor();
    juce::StringArray calls;

    MainMenuActions actions;
    actions.togglePlayFromStart = [&]
    { calls.add ("play from start"); };
    actions.toggleFollowHostTransport = [&]
    { calls.add ("follow host"); };
    actions.startAtHostPosition = [&]
    { calls.add ("start at host"); };
    actions.toggleHideInfo = [&]
    { calls.add ("hide info"); };
    actions.toggleHideWaveforms = [&]
    { calls.add ("hide waveforms"); };
    actions.setWindowSize = [&] (float factor)
    { calls.add ("size " + juce::String (factor)); };

    const auto menu = buildMainMenu (*processor, actions);

    // The recursive iteration runs the actions in menu order, including the sizes from smallest to
    // largest.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().action != nullptr)
            it.getItem().action();

    EXPECT_EQ (calls, juce::StringArray ({"play from start", "follow host", "start at host", "hide info", "hide waveforms", "size 0.75", "size 1",
                                          "size 1.25", "size 1.5", "size 2"}));

    // Unbound actions are skipped, not called.
    const auto bare = buildMainMenu (*processor, {});

    // With nothing bound, running any action present must not call anything or fail.
    for (juce::PopupMenu::MenuItemIterator it (bare, true); it.next();)
        if (it.getItem().action != nullptr)
            it.getItem().action();
}

TEST (MainMenu, SizesTooLargeForTheScreenAreGreyedAndTheLargestThatFitsIsOffered)
{
    struct Case
    {
        float largestFitting, zoom;
        std::vector<std::tuple<const char*, bool, bool>> sizes; // text, enabled, ticked
    };

    // The first value is the largest zoom that fits the screen. Below 2.0, an extra "largest for
    // this screen" item goes in at its place in the order. Every larger size gets the "too large"
    // suffix, is greyed out and has no action. A chosen zoom larger than the fit ticks the extra
    // item instead; for example, a fit of 1.1 at zoom 1.5 adds 110% after 100% and ticks it.
    const Case cases[] = {
        {2.0f, 2.0f, {{"75%", true, false}, {"100%", true, false}, {"125%", true, false}, {"150%", true, false}, {"200%", true, true}}},
        // A chosen zoom the screen cannot show is shown as the largest that fits.
        {1.73f, 2.0f, {{"75%", true, false}, {"100%", true, false}, {"125%", true, false}, {"150%", true, false}, {"173% (largest for this screen)", true, true}, {"200% (too large for this screen)", false, false}}},
        {1.73f, 1.0f, {{"75%", true, false}, {"100%", true, true}, {"125%", true, false}, {"150%", true, false}, {"173% (largest for this screen)", true, false}, {"200% (too large for this screen)", false, false}}},
        {1.1f, 1.5f, {{"75%", true, false}, {"100%", true, false}, {"110% (largest for this screen)", true, true}, {"125% (too large for this screen)", false, false}, {"150% (too large for this screen)", false, false}, {"200% (too large for this screen)", false, false}}},
    };

    auto processor = makePreparedProcessor();

    for (const auto& c : cases)
    {
        processor->setZoom (c.zoom);
        std::vector<float> chosen;
        MainMenuActions actions;
        actions.setWindowSize = [&chosen] (float factor)
        { chosen.push_back (factor); };

        const auto menu = buildMainMenu (*processor, actions, c.largestFitting);
        const auto entries = entriesOf (*windowSizeMenu (menu));
        ASSERT_EQ (entries.size(), c.sizes.size()) << c.largestFitting;

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& [text, enabled, ticked] = c.sizes[i];
            EXPECT_EQ (entries[i].text, juce::String (text)) << c.largestFitting;
            EXPECT_EQ (entries[i].enabled, enabled) << text;
            EXPECT_EQ (entries[i].ticked, ticked) << text << " at zoom " << c.zoom;
            // Greyed sizes carry no action, so only enabled sizes can call setWindowSize.
            EXPECT_EQ (entries[i].hasAction, enabled) << text;
        }

        // The offered largest size sets that zoom.
        for (juce::PopupMenu::MenuItemIterator it (*windowSizeMenu (menu), false); it.next();)
            if (it.getItem().text.contains ("largest"))
                it.getItem().action();

        // Running the extra item must pass largestFitting to setWindowSize. At a fit of 2.0 there
        // is no such item, so nothing is chosen.
        const auto expected = c.largestFitting < 2.0f ? std::vector<float> ({c.largestFitting}) : std::vector<float>();
        EXPECT_EQ (chosen, expected);
    }
}
