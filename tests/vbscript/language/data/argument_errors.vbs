' Argument errors as Windows gives them: InStrRev's start and compare, Randomize used as a
' value, and DateValue of a number, which is the day of that serial.
On Error Resume Next
Dim x
Sub Report(what)
  WScript.Echo what, Err.Number, TypeName(x)
  Err.Clear
  x = Empty
End Sub
x = InStrRev("abcd", "abcd", -20, 1) : Report "InStrRev start -20"
x = InStrRev("abcd", "abcd", 2, 10) : Report "InStrRev compare 10"
x = InStrRev("abcd", "abcd", Null, 0) : Report "InStrRev start Null"
x = InStrRev("abcd", "abcd", 2, Null) : Report "InStrRev compare Null"
x = InStrRev("abcd", "cd", -1, 1) : Report "InStrRev start -1 is the end"
x = Randomize(0) : Report "x = Randomize(0)"
x = DateValue(44000) : Report "DateValue(44000) " & x
x = DateValue(44000.75) : Report "DateValue(44000.75) " & x
