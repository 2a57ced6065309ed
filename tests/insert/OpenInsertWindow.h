#pragma once

#include "insert/QuenlarInsertProcessor.h"
#include "insertwindow/InsertEditor.h"
#include "support/ComponentTesting.h"

#include <memory>

/** An Insert's window shown on the desktop, laid out and drawn once. */
struct OpenInsertWindow
{
    explicit OpenInsertWindow (QuenlarInsertProcessor& processor)
        : editor (dynamic_cast<InsertEditor*> (processor.createEditor()))
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->refresh();
        pumpMessages (50);
    }

    std::unique_ptr<InsertEditor> editor;
};
