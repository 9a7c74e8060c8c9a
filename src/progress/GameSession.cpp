/*
 * Keeps an unowned pointer to the running session, through which the static calls reach its
 * request and result; without a session they give null or do nothing.
 */
#include "progress/GameSession.h"

namespace rv::progress {
namespace {

GameSession* current = nullptr;

}  // namespace

GameSession* GameSession::Current() {
  return current;
}

// The session must stay alive until another one or nullptr is set here.
void GameSession::SetCurrent(GameSession* session) {
  current = session;
}

const RaceRequest* GameSession::CurrentRequest() {
  return current != nullptr && current->request_ ? &*current->request_ : nullptr;
}

const RaceResult* GameSession::CurrentResult() {
  return current != nullptr && current->result_ ? &*current->result_ : nullptr;
}

void GameSession::RequestLevel(int level) {
  if (current != nullptr) {
    current->RequestRace({level, current->ChosenCar(), 0});
  }
}

}  // namespace rv::progress
