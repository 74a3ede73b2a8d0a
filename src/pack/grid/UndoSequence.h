// The scope's changes as one step of a grid's undo history.
#pragma once

#include "BaseGridUndo.h"

// The scope's changes as one undo step of the history, when there is one.
class [[nodiscard]] TUndoSequence {
public:
    explicit TUndoSequence(TAdvGridUndoRedo* Undo) : FUndo(Undo)
    {
        if (FUndo)
            FUndo->StartSequence();
    }
    ~TUndoSequence()
    {
        if (FUndo)
            FUndo->StopSequence();
    }
    TUndoSequence(const TUndoSequence&) = delete;
    TUndoSequence& operator=(const TUndoSequence&) = delete;

private:
    TAdvGridUndoRedo* FUndo;
};
