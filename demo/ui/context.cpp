#include "demo/ui/context.h"

namespace orvex::client::ui {

// The trader confirms what goes out: contract, side, lots and price of every order.
bool ClientContext::ConfirmAndSend(const Decision& decision, const QString& question, const QString& title,
                                   bool reverse) {
  InstrumentDesk& desk = Desk();
  if (decision.refusal || decision.tickets.empty()) return reverse ? desk.ExecuteReverse(decision) : desk.Execute(decision);
  QString text = question;
  for (const Ticket& t : decision.tickets) text += "\r\n" + QString::fromStdString(Describe(t));
  if (!Confirm(text, title)) return false;
  return reverse ? desk.ExecuteReverse(decision) : desk.Execute(decision);
}

}  // namespace orvex::client::ui
