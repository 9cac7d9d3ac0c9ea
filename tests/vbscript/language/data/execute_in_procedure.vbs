' Execute inside a procedure runs in its scope; what it declares stays there.
Sub P
  Execute "Dim made : made = 3"
  WScript.Echo "Dim in Execute is seen afterwards:", made
End Sub
P
WScript.Echo "and is not a global:", IsEmpty(made)
On Error Resume Next
Execute "If x Then"
WScript.Echo "Execute of bad syntax:", Err.Number
Err.Clear
Execute 123
WScript.Echo "Execute of a number:", Err.Number
