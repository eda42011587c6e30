// The console's event handlers as the two window definitions bind them. The console implements
// this interface; the definitions hold nothing but these bindings.
#pragma once

#include "runtime/controls.h"

namespace console {

class Handlers {
public:
    virtual ~Handlers() = default;

    // Typed handles are built once the window's controls exist, before its Created handler runs,
    // and dropped when the window is destroyed.
    virtual void AttachMainWindow(rt::Window window) = 0;
    virtual void DetachMainWindow() = 0;
    virtual void AttachWelcomeWindow(rt::Window window) = 0;
    virtual void DetachWelcomeWindow() = 0;

    // Start-up, welcome page and shutdown.
    virtual void OnMainWindowCreated() = 0;
    virtual void OnWelcomeWindowCreated() = 0;
    virtual void OnStartButtonClicked() = 0;
    virtual void OnWelcomeLabelLeftDown(int x, int y, int keys) = 0;

    // Question display.
    virtual void OnAnswerButtonClicked() = 0;

    // Countdown.
    virtual void OnResumeCountdownButtonClicked() = 0;
    virtual void OnPauseButtonClicked() = 0;
    virtual void OnCountdownTimerTick() = 0;
    virtual void OnCountdownLabelFeedback(int id, int arg) = 0;

    // Team scores.
    virtual void OnTeam1LabelLeftDown(int x, int y, int keys) = 0;
    virtual void OnTeam1LabelRightDown(int x, int y, int keys) = 0;
    virtual void OnTeam2LabelLeftDown(int x, int y, int keys) = 0;
    virtual void OnTeam2LabelRightDown(int x, int y, int keys) = 0;
    virtual void OnTeam3LabelLeftDown(int x, int y, int keys) = 0;
    virtual void OnTeam3LabelRightDown(int x, int y, int keys) = 0;
    virtual void OnTeam4LabelLeftDown(int x, int y, int keys) = 0;
    virtual void OnTeam4LabelRightDown(int x, int y, int keys) = 0;
    virtual void OnTeam5LabelLeftDown(int x, int y, int keys) = 0;
    virtual void OnTeam5LabelRightDown(int x, int y, int keys) = 0;

    // Employee draw.
    virtual void OnDrawEmployeeButtonClicked() = 0;
    virtual void OnStopDrawButtonClicked() = 0;
    virtual void OnContinueAnswerButtonClicked() = 0;
    virtual void OnDrawTimerTick() = 0;

    // Question navigation and the risk question.
    virtual void OnPreviousQuestionButtonClicked() = 0;
    virtual void OnNextQuestionButtonClicked() = 0;
    virtual void OnExtraQuestionButtonClicked() = 0;
    virtual void OnRiskQuestionButtonClicked() = 0;
};

}  // namespace console
