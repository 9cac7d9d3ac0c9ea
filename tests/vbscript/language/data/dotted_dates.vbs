' Under en-US the '.' is the decimal point and never separates the parts of a date: a dotted
' European date is no date (13), and a dotted number is read as the number of days.
On Error Resume Next
Dim x
Sub Report(what)
  WScript.Echo what, Err.Number, TypeName(x), x
  Err.Clear
  x = Empty
End Sub
x = CDate("15.03.2026") : Report "CDate(""15.03.2026"")"
x = DateValue("15.03.2026") : Report "DateValue(""15.03.2026"")"
x = CDate("2026.03.15") : Report "CDate(""2026.03.15"")"
x = IsDate("15.03.2026") : Report "IsDate(""15.03.2026"")"
x = CDate("1.5") : Report "CDate(""1.5"")"
x = IsDate("1.5") : Report "IsDate(""1.5"")"
x = CDate("15/03/2026") : Report "CDate(""15/03/2026"") takes day first when the month cannot be"
x = CDate("2026-03-15") : Report "CDate(""2026-03-15"")"
