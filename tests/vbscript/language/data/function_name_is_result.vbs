Function Sum(n)
  Dim i
  Sum = 0
  For i = 1 To n
    Sum = Sum + i
  Next
End Function
WScript.Echo Sum(4)
Function Twice(a)
  Twice = a
  Twice = Twice * 2
  Dim y : y = Twice
  Twice = y + 1
End Function
WScript.Echo Twice(5)
Class P
  Public v
End Class
Function MakeP()
  Set MakeP = New P
  MakeP.v = 7
End Function
WScript.Echo MakeP().v
Function Fact(n)
  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function
WScript.Echo Fact(5)
Class Counter
  Private n
  Public Property Get Next_()
    n = n + 1
    Next_ = n
    Next_ = Next_ * 10
  End Property
End Class
Dim c : Set c = New Counter
WScript.Echo c.Next_, c.Next_
Function Noisy()
  Noisy = "r"
  If IsEmpty(Noisy) Then Noisy = "empty"
  Noisy = Noisy & "!"
End Function
WScript.Echo Noisy()
